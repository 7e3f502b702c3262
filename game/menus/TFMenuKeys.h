#pragma once

#include "game/interface/TFWidgetKeyList.h"
#include "game/interface/TFWidgetMenuButton.h"
#include "game/menus/TFMenuScreen.h"
#include "game/start/TFKeyConfig.h"

class TFPlayerProfile;
class VXWidgetManager;

// The current player's key bindings: the key list over a working copy of the active bindings,
// the two predefined sets, the player's own set, accept and cancel. Only accept writes back: the
// profile, the profiles file and a running game's keyboard translator.
class TFMenuKeys : public TFMenuScreen
{
public:
    static constexpr u32 kBackgroundPicture = 189;
    static constexpr u32 kListPicture = 201;

    explicit TFMenuKeys(TFMenuLayout* layout);
    ~TFMenuKeys() override;

    static void Run(VXWidgetManager* caller);

    bool Initialize();
    void OnEvent(const VXWidgetEvent* event) override;

    TFWidgetKeyList& GetKeyList() { return m_list; }
    TFKeyConfig& GetWorkingCopy() { return m_working; }
    TFWidgetMenuButton& GetAcceptButton() { return m_accept; }
    TFWidgetMenuButton& GetFirstSetButton() { return m_firstSet; }
    TFWidgetMenuButton& GetSecondSetButton() { return m_secondSet; }
    TFWidgetMenuButton& GetOwnSetButton() { return m_ownSet; }
    TFWidgetMenuButton& GetCancelButton() { return m_cancel; }

private:
    void LoadSet(u16 set);

    TFWidgetMenuButton m_accept;
    TFWidgetMenuButton m_firstSet;
    TFWidgetMenuButton m_secondSet;
    TFWidgetMenuButton m_ownSet;
    TFWidgetMenuButton m_cancel;
    TFWidgetKeyList m_list;
    TFKeyConfig m_working;
    TFPlayerProfile* m_profile = nullptr;
};
