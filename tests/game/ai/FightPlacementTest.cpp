// Fight positions: the candidate places round an enemy or beside formation neighbours, the
// candidates dropped as crowded or bad, the strike rating of a place and the choice of the best.

#include "AITestKit.h"

#include "game/ai/TFFightPlacement.h"
#include "game/campaign/TFWeaponProfile.h"
#include "game/characters/TFSword.h"

namespace
{

// The enemy in these tests: an element of kind ElementPC run by the civilian test mind, so it can
// be placed the same way as the NPCs.
class RingHero : public TestNPC<TestCivilianMind>
{
public:
    RingHero() : TestNPC(ElementPC, 0) {}
};

// A soldier fighting on the open meadow: swords reach 40 (approach), 45 (strike), 40 (formation).
class AIFightPlacement : public AIFixture
{
public:
    void SetUp() override
    {
        AIFixture::SetUp();
        LoadLevel({});
        blade.parameters[1] = 40;
        blade.parameters[2] = 45;
        blade.parameters[3] = 40;
        soldier = Armed(AddSoldier(400, 400));
        soldier->row.values3To7[1] = 50; // skill
    }
    template <typename T> T* Armed(T* human)
    {
        // All swords share the one blade profile, so a test that changes blade changes reach and
        // thrusts for both sides at once.
        human->sword = new TFSword(&blade);
        return human;
    }
    // With seen set the soldier must already exist, as the hero goes into his seenEnemies;
    // otherwise the hero is placed without the soldier knowing him.
    RingHero* Hero(float x, float y, bool seen = true)
    {
        RingHero* hero = Armed(Place(std::make_unique<RingHero>(), x, y));
        if (seen)
            soldier->seenEnemies.Append(TFElementHandle(hero));
        return hero;
    }
    // A fight link stands on both sides, as raw pointers that TearDown removes again.
    static void Link(TFElementActorHuman* a, TFElementActorHuman* b)
    {
        a->links.push_back({b, nullptr});
        b->links.push_back({a, nullptr});
    }
    // The own place first, as the choice starts its list.
    std::vector<TFFightPlacement> Candidates()
    {
        std::vector<TFFightPlacement> k(1);
        k[0].actor = soldier;
        k[0].location = TFArtificialIntelligence::GetElementLocation(soldier, 0);
        // Without a personTarget the cast yields null, and the own place is given no opponent.
        soldier->SetPlacementOpponent(k[0], HumanOf(soldier->personTarget.Get()));
        soldier->GeneratePlacementCandidates(k);
        return k;
    }
    static TFElementActorHuman* HumanOf(TFElement* e) { return dynamic_cast<TFElementActorHuman*>(e); }
    void TearDown() override
    {
        // Links are raw pointers between actors, so they are cleared while the engine still lists
        // its elements, before the base fixture is torn down.
        for (TFElement* element : engine->allElements.items)
            if (auto* human = dynamic_cast<TFElementActorHuman*>(element))
                human->links.clear();
        AIFixture::TearDown();
    }

    TFWeaponProfile blade;
    TestSoldier* soldier = nullptr;
};

TEST_F(AIFightPlacement, AnEnemyGetsARingOfPlacesAtSwordReach)
{
    struct Case
    {
        const char* what;
        bool linked;
        bool target;
        size_t candidates; // with the own place
    };
    // The counts include the own place: 1 + 16 = 17 for a free enemy, 1 + 15 = 16 when one ring
    // place is skipped, 1 + 1 = 2 when the soldier merely keeps his place against an enemy who is
    // not his target.
    const Case cases[] = {
        {"free enemy: 16 ring places", false, false, 17},
        {"the enemy he fights: the place along his facing is skipped", true, true, 16},
        {"another enemy fighting him: only his own place", true, false, 2},
    };
    for (const Case& c : cases)
    {
        RingHero* hero = Hero(400, 500);
        soldier->humans.Append(TFElementHandle(soldier));
        if (c.linked)
            Link(soldier, hero);
        if (c.target)
            soldier->personTarget.Set(hero);
        soldier->GetPlacement().direction = 8; // facing down the screen, at the hero
        const std::vector<TFFightPlacement> k = Candidates();
        EXPECT_EQ(k.size(), c.candidates) << c.what;
        for (size_t i = 1; i < k.size(); ++i)
        {
            EXPECT_EQ(k[i].opponent, hero) << c.what;
            // The ring is flattened in map y, and the division restores the true distance: a place
            // straight below the enemy at about y 522.9 gives 22.9 / 0.57357645 = 40.
            const float dx = k[i].location.x - 400.0f, dy = (k[i].location.y - 500.0f) / 0.57357645f;
            if (c.linked && !c.target)
            {
                EXPECT_EQ(k[i].mustMove, 0) << c.what;
                continue;
            }
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 40.0f, 0.01f) << "at approach reach: " << c.what;
            EXPECT_EQ(k[i].mustMove, 1) << c.what;
            if (c.target)
            {
                // This place would lie straight above the enemy on the map, on the line from the
                // soldier at y 400.
                EXPECT_FALSE(dx == 0.0f && dy < 0.0f) << "the place the soldier faces from is skipped";
            }
        }
        // Rebuilds the fixture so that links, seen enemies and target do not reach the next case.
        // The last SetUp also leaves a complete fixture for the TearDown that the test framework
        // calls itself.
        TearDown();
        SetUp();
    }
}

// The same link without missionFlag would add a second candidate; with it the own place is the
// whole list. No personTarget is set, so the hero becomes the opponent through the link or the
// seen list.
TEST_F(AIFightPlacement, AMissionFlagKeepsTheSoldierWhereHeStands)
{
    RingHero* hero = Hero(400, 430);
    Link(soldier, hero);
    soldier->humans.Append(TFElementHandle(soldier));
    soldier->missionFlag = 1;
    EXPECT_EQ(Candidates().size(), 1u);
    const TFFightPlacement p = soldier->ChooseFightPosition();
    EXPECT_EQ(p.actor, soldier);
    EXPECT_EQ(p.opponent, hero);
    EXPECT_EQ(p.mustMove, 0);
    EXPECT_EQ(p.newOpponent, 0);
    EXPECT_EQ(soldier->placementChoices, 1u);
    EXPECT_FALSE(soldier->TakeFightPosition()) << "same opponent, no walk: the sword step goes on";
}

TEST_F(AIFightPlacement, CrowdedAndBadPlacesAreDroppedButTheOwnPlaceOnlyPenalised)
{
    RingHero* hero = Hero(400, 500);
    RingHero* other = Hero(560, 400); // fights nobody: his reach counts against nearby places
    TestSoldier* comrade = AddSoldier(300, 300);
    soldier->humans.Append(TFElementHandle(soldier));
    soldier->humans.Append(TFElementHandle(comrade));
    soldier->personTarget.Set(hero);
    struct Case
    {
        const char* what;
        float x, y;
        bool kept;
        i16 bonus;
    };
    // Each place shares its y with the actor it is measured from, so the distance is the
    // difference in x: 420 - 400 = 20 is just far enough from the enemy, 419 is not. 530 is 30
    // from the other hero at 560, which costs 20 points but does not drop it.
    const Case cases[] = {
        {"19 from the enemy", 419, 500, false, 0},
        {"20 from the enemy", 420, 500, true, 0},
        {"201 from the soldier", 601, 400, false, 0},
        {"within another enemy's reach", 530, 400, true, -20},
        {"9.9 from a comrade", 309.9f, 300, false, 0},
        {"10 from a comrade", 310, 300, true, 0},
    };
    std::vector<TFFightPlacement> k(1);
    k[0].actor = soldier;
    k[0].location = TFArtificialIntelligence::GetElementLocation(hero, 0); // on the enemy: bad
    soldier->SetPlacementOpponent(k[0], hero);
    for (const Case& c : cases)
    {
        // Copied before the own place is penalised, so the candidates take over its opponent but
        // not the -1000.
        TFFightPlacement record = k[0];
        record.location.x = c.x;
        record.location.y = c.y;
        k.push_back(record);
    }
    soldier->PenaliseCrowdedCandidates(k);
    EXPECT_EQ(k[0].bonus, -1000) << "the own place stays, penalised";
    // The own place holds index 0 and survivors keep their order, so this index moves in step with
    // the kept cases; the comparison after the loop catches an extra survivor.
    size_t at = 1;
    for (const Case& c : cases)
    {
        if (!c.kept)
            continue;
        ASSERT_LT(at, k.size()) << c.what;
        EXPECT_EQ(k[at].location.x, c.x) << c.what;
        EXPECT_EQ(k[at].bonus, c.bonus) << c.what;
        ++at;
    }
    EXPECT_EQ(at, k.size());
    (void)other;
}

TEST_F(AIFightPlacement, FormationPlacesStandBesideNeighboursInTheSameSector)
{
    // With flag8 set the soldier takes places beside his neighbours. They stand 30 to either side,
    // so the place between them is at (430 + 370) / 2 = 400, where he already is.
    soldier->row.flag8 = 1;
    soldier->GetPlacement().direction = 8;
    TestSoldier* left = Armed(AddSoldier(430, 400)); // facing down, x grows to the soldier's left
    TestSoldier* right = Armed(AddSoldier(370, 400));
    left->GetPlacement().direction = right->GetPlacement().direction = 8;
    Hero(400, 425);
    for (TFElement* h : {static_cast<TFElement*>(soldier), static_cast<TFElement*>(left), static_cast<TFElement*>(right)})
        soldier->humans.Append(TFElementHandle(h));
    TFElementActorHuman* l = nullptr;
    TFElementActorHuman* r = nullptr;
    soldier->FindNeighbours(l, r);
    EXPECT_EQ(l, left);
    EXPECT_EQ(r, right);

    std::vector<TFFightPlacement> k = Candidates();
    ASSERT_EQ(k.size(), 2u) << "one place between the neighbours, no ring";
    EXPECT_EQ(k[1].formation, 1);
    EXPECT_EQ(k[1].bonus, 500);
    EXPECT_EQ(k[1].leftNeighbour, left);
    EXPECT_EQ(k[1].rightNeighbour, right);
    EXPECT_FLOAT_EQ(k[1].location.x, 400.0f);

    // A neighbour on another floor gives no place, and the ring is not tried either.
    TFSectorMotionArea elsewhere;
    left->GetPlacement().sector = &elsewhere;
    right->GetPlacement().sector = &elsewhere;
    EXPECT_EQ(Candidates().size(), 1u);
    // The other sector is a local variable, so the actors must be back on the ground before it
    // goes out of scope and the fixture is torn down.
    left->GetPlacement().sector = right->GetPlacement().sector = Ground();
}

// The rating is a sum: 10 for the thrust whose window holds the distance, 3000 more when an enemy
// is at the soldier's back and his skill is above 30, 5000 more when he is at the enemy's back and
// his skill is above 70.
TEST_F(AIFightPlacement, TheStrikeRatingCountsOpenThrustWindowsAndBacks)
{
    blade.thrusts[0].value[1] = 90; // damage
    blade.thrusts[0].value[0] = 0;
    blade.thrusts[0].value[3] = 50; // up to 50
    blade.parameters[5] = 0;        // the opponent never guards from the front
    RingHero* hero = Hero(400, 400, false);
    struct Case
    {
        const char* what;
        float distance; // left of the opponent, map units
        u16 low;
        u16 facing; // the opponent's facing
        u16 skill;  // the rating soldier's
        bool enemyPlace; // the hero's place against the soldier, rated by the soldier
        u16 rating;
    };
    // Left of the opponent one stands in his face when he faces 12, at his back when 4.
    const Case cases[] = {
        {"out of reach", 46, 0, 12, 50, false, 0},
        {"open window", 30, 0, 12, 50, false, 10},
        {"window closed at its low end", 30, 30, 12, 50, false, 0},
        {"an enemy behind him, skill 31", 30, 0, 4, 31, true, 3010},
        {"an enemy behind him, skill 30", 30, 0, 4, 30, true, 10},
        {"himself behind the enemy, skill 71", 30, 0, 4, 71, false, 5010},
        {"himself behind the enemy, skill 70", 30, 0, 4, 70, false, 10},
    };
    for (const Case& c : cases)
    {
        // The low end is exclusive: a distance of 30 lies in the window from 0 to 50 but not in
        // the one from 30 to 50.
        blade.thrusts[0].value[2] = c.low;
        soldier->row.values3To7[1] = c.skill;
        ASSERT_EQ(soldier->GetSkillValue(), c.skill);
        TFFightPlacement record;
        record.actor = c.enemyPlace ? static_cast<TFElementActorHuman*>(hero) : soldier;
        record.location = TFArtificialIntelligence::GetElementLocation(soldier, 0);
        record.location.x = 400.0f - c.distance;
        soldier->SetPlacementOpponent(record, c.enemyPlace ? static_cast<TFElementActorHuman*>(soldier) : hero);
        // Set after SetPlacementOpponent, so the case's facing stands whatever that call stored.
        record.opponentFacing = c.facing;
        EXPECT_EQ(soldier->RateStrikeChance(record), static_cast<i16>(c.rating)) << c.what;
        // A rating already in the record is returned unchanged, which is why each case starts from
        // a new record.
        record.strikeRating = 7;
        EXPECT_EQ(soldier->RateStrikeChance(record), 7) << "cached: " << c.what;
    }
}

TEST_F(AIFightPlacement, AnUnattendedEnemyCostsAThousandUnlessThePlaceTakesHimOn)
{
    RingHero* near = Hero(400, 420);
    RingHero* far = Hero(900, 420);
    near->fighterCount = 1;
    far->fighterCount = 0;
    std::vector<TFFightPlacement> allies, enemies;
    TFFightPlacement a, b;
    a.actor = b.actor = soldier;
    a.location = b.location = TFArtificialIntelligence::GetElementLocation(soldier, 0);
    soldier->SetPlacementOpponent(a, near);
    soldier->SetPlacementOpponent(b, far);
    // The preset rating of 0 is taken as it is, leaving the unattended enemy, the walk and the
    // bonus to make the score. Place a takes on the near hero and leaves the far one without a
    // fighter; place b takes him on.
    a.strikeRating = b.strikeRating = 0;
    EXPECT_EQ(soldier->ScorePlacement(a, allies, enemies), -1000);
    EXPECT_EQ(soldier->ScorePlacement(b, allies, enemies), 0);
    // The walk costs a tenth of its length, the bonus counts half again.
    b.mustMove = 1;
    b.location.x += 100;
    b.bonus = 100;
    // The walk comes off before the half is added: (100 - 100 / 10) * 1.5 = 135, whereas 150 - 10
    // would be 140.
    EXPECT_EQ(soldier->ScorePlacement(b, allies, enemies), 135);
}

TEST_F(AIFightPlacement, TheChoiceKeepsTheFirstOfEqualScoresAndCountsTheEnemiesFighters)
{
    RingHero* hero = Hero(400, 425);
    Link(soldier, hero);
    soldier->personTarget.Set(hero);
    TestSoldier* comrade = Armed(AddSoldier(500, 425));
    // Makes the comrade a sword fighter against the hero from where he stands. The choosing
    // soldier is not counted himself, so fighterCount comes to 1 although both have the hero as
    // target.
    comrade->SetState(AIStateAttacking, SubstateAttackingSwordFight);
    comrade->personTarget.Set(hero);
    comrade->targetLocation = TFArtificialIntelligence::GetElementLocation(comrade, 0);
    soldier->humans.Append(TFElementHandle(soldier));
    soldier->humans.Append(TFElementHandle(comrade));
    // The own place heads the list, so a tie falls to it, and the ring places pay for their walk
    // besides.
    const TFFightPlacement p = soldier->ChooseFightPosition();
    EXPECT_EQ(hero->fighterCount, 1) << "the comrade's record counts on the hero";
    EXPECT_EQ(p.opponent, hero);
    // Without thrusts every place rates alike but for its walk: the soldier stays.
    EXPECT_EQ(p.mustMove, 0);
    EXPECT_EQ(p.location.x, 400.0f);
}

} // namespace
