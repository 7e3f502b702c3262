#pragma once

// A campaign on the demo tables or on a mission table of the test's own, with the random source
// seeded for the test and put back afterwards.

#include "TableFolder.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFRandom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A mission row: offered by default (age limit 1000, money 0 to 200000, gang 1 to 10, chance 100,
// priority 1, ARES values 255); extra cells by column.
inline std::vector<std::string> MissionRow(const std::string& id, const std::string& type,
                                           const std::string& location,
                                           std::vector<std::pair<size_t, std::string>> extra = {})
{
    std::vector<std::pair<size_t, std::string>> cells = {
        {0, id},       {1, "Level" + id}, {2, "Mission" + id}, {3, "Title " + id}, {4, type},
        {5, location}, {7, "1000"},       {11, "0"},           {12, "200000"},     {15, "1"},
        {16, "10"},    {17, "100"},       {18, "1"},           {31, "255"},        {32, "255"},
        {33, "255"},   {36, "3"},         {38, "150"},         {40, "1"}};
    cells.insert(cells.end(), extra.begin(), extra.end());
    return TableWriter::Cells(44, cells);
}

// The hub first, then the given rows.
inline TableWriter MissionTable(const std::vector<std::vector<std::string>>& rows)
{
    TableWriter table;
    table.Row({"Missions"});
    table.Row({"id"});
    table.Row(MissionRow("WM", "hq", "Wendmoor", {{1, "Wendmoor"}, {2, "Wendmoor"}, {6, "x"}}));
    for (const auto& row : rows)
        table.Row(row);
    return table;
}

class CampaignFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_randomState = TFRandom::GetState();
        TFRandom::Seed(20261214);
    }
    void TearDown() override
    {
        m_campaign.reset();
        TFRandom::Seed(m_randomState);
    }

    TFCampaign& Make(const std::vector<std::vector<std::string>>& missions)
    {
        m_folder.Write("Missions.csv", MissionTable(missions));
        return MakeDemo();
    }
    TFCampaign& MakeDemo()
    {
        m_campaign.reset();
        m_campaign = std::make_unique<TFCampaign>(m_folder.Path(), false);
        return *m_campaign;
    }
    TFMission& Record(size_t index) { return m_campaign->GetMissions().at(index); }
    TFMissionProfile& Profile(size_t index) { return *Record(index).profile; }

    TableFolder m_folder;
    std::unique_ptr<TFCampaign> m_campaign;

private:
    u32 m_randomState = 0;
};
