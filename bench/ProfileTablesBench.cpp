// Loading the game data tables from their CSV files against loading them from the cache, the
// start-up cost that the cache exists to save. The tables are the demo's with a few hundred rows
// added to each of the larger tables, about the size of a full game's.
#include "game/campaign/TFProfileManager.h"
#include "platform/FileSystem.h"
#include "tools/DemoTables.h"
#include "tools/TableWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

class Tables
{
public:
    Tables()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tf-bench-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        demo::WriteDemoTables(m_path);
        TableWriter characters = demo::DemoCharacters();
        TableWriter soldiers = demo::DemoSoldiers();
        TableWriter weapons = demo::DemoHandToHandWeapons();
        for (int i = 0; i < 300; ++i)
        {
            characters.Row(TableWriter::Cells(32, {{0, "Extra" + std::to_string(i)}, {1, "Extra"}, {10, "hit"},
                                                   {16, "climb"}, {21, "-12"}, {28, "steel"}, {29, "plate"}}));
            soldiers.Row(TableWriter::Cells(37, {{0, "Sentry"}, {1, "Sentry A"}, {3, "400"}, {12, "officer"},
                                                 {15, "x"}, {28, "-12"}, {35, "wood"}, {36, "leather"}}));
        }
        for (int i = 0; i < 40; ++i)
            weapons.Row(TableWriter::Cells(145, {{0, "12"}, {15, "chest"}, {20, "lateral"}, {21, "left"}}));
        characters.Save(m_path + "/characters.csv");
        soldiers.Save(m_path + "/soldiers.csv");
        weapons.Save(m_path + "/Hand To Hand Weapon.csv");
        platform::FileSystem::ForgetListings();
        TFProfileManager writesTheCache(m_path.c_str(), true);
    }
    ~Tables()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const char* Path() const { return m_path.c_str(); }

private:
    std::string m_path;
};

Tables& SharedTables()
{
    static Tables tables;
    return tables;
}

void BM_LoadFromCsv(benchmark::State& state)
{
    Tables& tables = SharedTables();
    for (auto _ : state)
    {
        TFProfileManager manager(tables.Path(), false);
        benchmark::DoNotOptimize(manager.GetCharacters().size());
    }
}
BENCHMARK(BM_LoadFromCsv)->Unit(benchmark::kMillisecond);

void BM_LoadFromCache(benchmark::State& state)
{
    Tables& tables = SharedTables();
    for (auto _ : state)
    {
        TFProfileManager manager(tables.Path(), true);
        benchmark::DoNotOptimize(manager.GetCharacters().size());
    }
}
BENCHMARK(BM_LoadFromCache)->Unit(benchmark::kMillisecond);

} // namespace
