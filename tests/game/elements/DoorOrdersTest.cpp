// The orders that take an actor through plain doors, building doors and lift doors, by door
// type, lift type, the door's K (types 4 and 6 against 5) and the side the actor starts on.
#include "game/elements/TFElementActor.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One order as text: the code, "@m" or "@f" for the middle or the far end, "r" reversed, "f0"
// face travel cleared, the value ("=45", "=out", "=a34" an attribute sum, "=|a37+13|" its
// absolute value); "back" marks the walk as going backwards from there on.
std::string Text(const std::vector<TFDoorOrder>& orders)
{
    std::string out;
    for (const TFDoorOrder& o : orders)
    {
        if (!out.empty())
            out += " ";
        if (o.code == TFDoorOrder::kNone)
        {
            out += o.backwards ? "back" : "?";
            continue;
        }
        out += std::to_string(o.code);
        if (o.at == TFDoorOrder::Middle)
            out += "@m";
        else if (o.at == TFDoorOrder::Far)
            out += "@f";
        if (o.reverse)
            out += "r";
        if (!o.faceTravel)
            out += "f0";
        switch (o.value)
        {
        case TFDoorOrder::Fixed: out += "=" + std::to_string(static_cast<int>(o.fixed)); break;
        case TFDoorOrder::Outline: out += "=out"; break;
        case TFDoorOrder::Attribute:
        case TFDoorOrder::AbsAttribute:
        {
            std::string sum;
            for (u32 a : o.attributes)
                sum += (sum.empty() ? "a" : "+") + std::to_string(a);
            out += o.value == TFDoorOrder::AbsAttribute ? "=|" + sum + "|" : "=" + sum;
            break;
        }
        default: break;
        }
        if (o.backwards)
            out += "!";
    }
    return out;
}

TEST(DoorOrders, ByDoorTypeLiftTypeKAndSide)
{
    struct Case
    {
        u32 type, liftType;
        bool inside, pc, lock;
        u32 walkStyle;
        const char* orders;
    } cases[] = {
        // Plain doors; a PC under a locking far side crawls through.
        {0, 0, false, false, false, 6, "6@m 295 6@f 295"},
        {3, 0, false, false, false, 201, "201@mr 295 201@fr 295"},
        {7, 0, false, true, true, 6, "6@m 295 back 13 16@f 295"},
        // Building doors: the PC's outline, type 2's step back inside.
        {1, 0, true, true, false, 6, "6@mf0 306=out 295 6@f 295"},
        {1, 0, false, false, false, 6, "6@m 295 6@ff0 295"},
        {2, 0, false, true, false, 10, "10@m 306=out 295 10@ff0 38@fr 295"},
        {2, 0, true, false, false, 6, "6@mf0 295 6@f 295"},
        // Lift type 1: the lift's own walk inside.
        {5, 1, true, false, false, 6, "7@m 295 6@f 295"},
        {4, 1, false, false, false, 10, "10@m 295 294@f 295"},
        {6, 1, false, false, false, 201, "201@mr 295 201@fr 295"},
        // Lift type 2 by K and side.
        {4, 2, false, true, false, 6, "6@mr=|a37+13| 50r 13r 37@mrf0 295 38@frf0"},
        {6, 2, false, false, false, 6, "6@mr=|a37+13| 50r 37@mrf0 295 38@frf0"},
        {4, 2, true, true, false, 6, "35@mf0=45 36@mf0 18 295 6@f 295"},
        {4, 2, true, true, true, 6, "35@mf0=45 36@mf0 back 295 16@f 295"},
        {5, 2, false, false, false, 6, "6@m=a34 34@mf0 295 35@ff0 295"},
        {5, 2, true, false, false, 6, "38@mf0 39@mf0 295 6@f 295"},
        {5, 2, true, true, true, 6, "38@mf0 39@mf0 295 back 13 16@f 295"},
        // Lift type 3 by K, side and door type.
        {4, 3, false, true, false, 6, "6@mr=|a24+13| 50r 13r 24@mrf0 295 21@frf0 295"},
        {6, 3, false, false, false, 6, "6@m=|a256| 256@mf0 295 21@frf0 295"},
        {6, 3, true, false, false, 6, "20@mf0=60 255@ff0 295 6@f 295"},
        {4, 3, true, true, false, 6, "20@mf0=60 22@mf0 295 18 6@f 295"},
        {4, 3, true, true, true, 6, "20@mf0=60 22@mf0 295 back 16@f 295"},
        {5, 3, false, false, false, 6, "6@m=a19 19@mf0 295 20@ff0 295"},
        {5, 3, true, false, false, 6, "21@mf0 23@mf0 295 6@f 295"},
        // A lift of another type has no way through its doors.
        {5, 7, false, false, false, 6, ""},
    };
    for (const Case& c : cases)
    {
        TFDoorCrossing crossing;
        crossing.type = c.type;
        crossing.liftType = c.liftType;
        crossing.inside = c.inside;
        crossing.pc = c.pc;
        crossing.lock = c.lock;
        crossing.walkStyle = c.walkStyle;
        EXPECT_EQ(Text(TFElementActor::DoorOrders(crossing)), c.orders)
            << "door type " << c.type << ", lift type " << c.liftType << (c.inside ? ", inside" : ", outside")
            << (c.pc ? ", PC" : "") << (c.lock ? ", lock" : "");
    }
}

TEST(DoorOrders, ASoldierStepsDownALiftByItsOwnStrideAndInTheAlertStanceByItsAlertSteps)
{
    struct Case
    {
        u32 type;
        bool inside, alert;
        const char* orders;
    } cases[] = {
        {4, false, false, "6@mr=|a37| 50r 37@mrf0 295 38@frf0"},
        // On guard: 227, 229, 230 and 232 for 34, 36, 37 and 39, the stride down from 230.
        {4, false, true, "6@mr=|a230| 50r 230@mrf0 295 38@frf0"},
        {4, true, true, "35@mf0=45 229@mf0 295 6@f 295"},
        {5, false, true, "6@m=a34 227@mf0 295 35@ff0 295"},
        {5, true, true, "38@mf0 232@mf0 295 6@f 295"},
    };
    for (const Case& c : cases)
    {
        TFDoorCrossing crossing;
        crossing.type = c.type;
        crossing.liftType = 2;
        crossing.inside = c.inside;
        crossing.soldier = true;
        crossing.alert = c.alert;
        EXPECT_EQ(Text(TFElementActor::DoorOrders(crossing)), c.orders)
            << "door type " << c.type << (c.inside ? ", inside" : ", outside") << (c.alert ? ", alert" : "");
    }
    // The stance is a soldier's: anyone else steps as ever.
    TFDoorCrossing pc;
    pc.type = 5;
    pc.liftType = 2;
    pc.pc = true;
    pc.alert = true;
    EXPECT_EQ(Text(TFElementActor::DoorOrders(pc)), "6@m=a34 34@mf0 295 35@ff0 295");
}

} // namespace
