#pragma once

// The interface texts that the characters read: the names that new band members are given
// (22 first names from 100, 22 last names from 122), the heroes' display names (144-150, in the
// order of their table names) and the tooltips of the action buttons (304-319). All invented here.

#include <string>
#include <vector>

namespace demo
{

inline constexpr unsigned kFirstNameText = 100;
inline constexpr unsigned kLastNameText = 122;
inline constexpr unsigned kHeroNameText = 144;
inline constexpr unsigned kActionTipText = 304;

inline const std::vector<std::u16string>& CharacterFirstNames()
{
    static const std::vector<std::u16string> names = {
        u"Aldric", u"Brannoc", u"Cedwin", u"Dunmer", u"Edric",  u"Fennick", u"Garrow", u"Hobart",
        u"Ivo",    u"Jessop",  u"Kellan", u"Lorcan", u"Maddox", u"Nyle",    u"Osric",  u"Pellam",
        u"Quill",  u"Rook",    u"Sallow", u"Tobin",  u"Ulric",  u"Wendel"};
    return names;
}

inline const std::vector<std::u16string>& CharacterLastNames()
{
    static const std::vector<std::u16string> names = {
        u"Bramblecote", u"Cobbleford", u"Dunhollow", u"Elderwick", u"Fernsby",   u"Gorsedale",
        u"Hatchmere",   u"Ironmoss",   u"Juniperly", u"Kettleby",  u"Larkstone", u"Millbrook",
        u"Nettlefield", u"Oakhurst",   u"Pebbleton", u"Quarrydon", u"Rushmead",  u"Sedgewick",
        u"Thornbury",   u"Underhay",   u"Willowby",  u"Yarrowgate"};
    return names;
}

// Display names of the seven heroes, in the order the status record matches their table names.
inline const std::vector<std::u16string>& HeroDisplayNames()
{
    static const std::vector<std::u16string> names = {u"Tavish Fenn",  u"Tavish Fenn", u"Orrin Ashby", u"Little Bram",
                                                      u"Brother Hobb", u"Lady Elsbeth", u"Wystan"};
    return names;
}

// Tooltips 304-319 of the action buttons.
inline const std::vector<std::u16string>& ActionTips()
{
    static const std::vector<std::u16string> tips = {
        u"Shoot an arrow",      u"Throw a purse",      u"Cast the net",      u"Throw an apple",
        u"Sling a stone",       u"Strike",             u"Choke",             u"Tend wounds",
        u"Eat",                 u"Share an ale",       u"Raise the shield",  u"Throw a wasp nest",
        u"Listen at the wall",  u"Give a leg up",      u"Beg for alms",      u"Whistle"};
    return tips;
}

// Puts the texts above into a list indexed by interface text number (grown to fit).
inline void AddCharacterTexts(std::vector<std::u16string>& texts)
{
    auto put = [&texts](unsigned first, const std::vector<std::u16string>& block)
    {
        if (texts.size() < first + block.size())
            texts.resize(first + block.size());
        for (size_t i = 0; i < block.size(); ++i)
            texts[first + i] = block[i];
    };
    put(kFirstNameText, CharacterFirstNames());
    put(kLastNameText, CharacterLastNames());
    put(kHeroNameText, HeroDisplayNames());
    put(kActionTipText, ActionTips());
}

} // namespace demo
