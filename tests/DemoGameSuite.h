#pragma once

#include "DemoDataFolder.h"
#include "DemoGameRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>

// A suite whose tests each run the game over one copy of the demo data made for the whole suite
// (copying it per test would dominate the suite's time).
class DemoGameSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<TempDir>();
        s_written = demo_data::CopyTo(s_folder->Path());
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    // Enters the suite's folder with a fresh run; a fatal failure when the demo data is missing.
    void StartRun()
    {
        ASSERT_TRUE(s_written) << "the demo_data test writes the demo data first";
        m_run = std::make_unique<DemoGameRun>(s_folder->Path());
    }

    static inline std::unique_ptr<TempDir> s_folder;
    static inline bool s_written = false;
    std::unique_ptr<DemoGameRun> m_run;
};
