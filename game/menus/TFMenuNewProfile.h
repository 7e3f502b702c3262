#pragma once

#include "VXLibNG/VXWidgetInputField.h"
#include "game/interface/TFWidgetMenuButton.h"
#include "game/interface/TFWidgetToggleButton.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetMenuText.h"

class TFPlayerProfile;

// Asks for a new player: a name typed into a field (editing from the start) and one of three
// difficulty levels (the middle one preset), confirmed with yes or dropped with no. The caller
// makes the profile from what it reports.
class TFMenuNewProfile : public TFMenuScreen
{
public:
    static constexpr u32 kPicture = 147;
    static constexpr u32 kLevelPicture = 211;
    // Entries of the name field, its empty first one included: names of at most 29 characters.
    static constexpr u32 kNameEntries = 30;

    explicit TFMenuNewProfile(TFMenuLayout* layout);
    ~TFMenuNewProfile() override;

    bool Initialize();
    bool IsAccepted() const { return m_accepted != 0; }
    // The typed name without leading and trailing blanks; text 62 when nothing is left.
    std::u16string GetName() const;
    // The first level switched on; 0 when none is.
    u32 GetDifficulty() const;
    // The accepted player's profile, made by the profile manager from the name and level; when
    // its savegame folder cannot be made, the player reads why on the layout and gets null.
    TFPlayerProfile* CreateProfile();
    void OnEvent(const VXWidgetEvent* event) override;

    VXWidgetInputField& GetNameField() { return m_name; }
    TFWidgetToggleButton& GetLevelButton(u32 level) { return m_levels[level]; }
    TFWidgetMenuButton& GetYesButton() { return m_yes; }
    TFWidgetMenuButton& GetNoButton() { return m_no; }

private:
    TFWidgetMenuText m_title;
    TFWidgetMenuText m_prompt;
    TFWidgetMenuText m_caption;
    VXWidgetInputField m_name;
    TFWidgetToggleButton m_levels[3];
    TFWidgetMenuText m_levelTexts[3];
    TFWidgetMenuButton m_yes;
    TFWidgetMenuButton m_no;
    u8 m_accepted = 0;
};
