#pragma once

#include "VXLibNG/VXWidgetInputField.h"
#include "game/interface/TFWidgetImage.h"
#include "game/interface/TFWidgetMenuButton.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetSaveGameList.h"

#include <string>
#include <utility>

class TFSaveGame;
class TFSaveGameManager;
class VXWidgetManager;

// The load and save page: the current profile's savegames newest first, the selected one's
// thumbnail when loading, a name field when saving, and questions before an overwrite or a
// delete. It never reads or writes a game itself: it returns the entry to load or to save into.
class TFMenuSaveGames : public TFMenuScreen
{
public:
    static constexpr u32 kBackgroundPicture = 189;
    static constexpr u32 kButtonPicture = 190;
    static constexpr u32 kListPicture = 201;
    static constexpr u32 kThumbnailPicture = 164;
    static constexpr u32 kNameLength = 45;
    // Result codes.
    static constexpr u32 kLoadChosen = 0;
    static constexpr u32 kSaved = 1;
    static constexpr u32 kNothing = 2;
    // The caller's request codes.
    static constexpr u32 kLoadRequest = 7;
    static constexpr u32 kSaveRequest = 8;

    TFMenuSaveGames(TFMenuLayout* layout, bool load);
    ~TFMenuSaveGames() override;

    // On a layout of its own over the caller's screen: (7, entry) when one was chosen to load,
    // (8, entry) when one was chosen or made to save into, (0, null) otherwise.
    static std::pair<u32, TFSaveGame*> Run(VXWidgetManager* caller, bool load);

    bool Initialize();
    void OnEvent(const VXWidgetEvent* event) override;

    u32 GetResultCode() const { return m_result; }
    TFSaveGame* GetChosen() const { return m_chosen; }
    bool IsLoading() const { return m_load != 0; }
    TFWidgetMenuButton& GetActionButton() { return m_action; }
    TFWidgetMenuButton& GetDeleteButton() { return m_delete; }
    TFWidgetMenuButton& GetBackButton() { return m_back; }
    VXWidgetInputField& GetNameField() { return m_name; }
    TFWidgetSaveGameList& GetList() { return m_list; }
    TFWidgetImage& GetThumbnail() { return m_thumbnail; }
    i32 GetThumbnailSurface() const { return m_surface; }

private:
    void FillList();
    void UpdateSelection();
    void UpdateThumbnail();
    void DropThumbnailSurface();
    // The profile's index of the selected row's savegame; ~0 without one.
    u32 SelectedIndex() const;
    TFSaveGame* SelectedSaveGame() const;
    void Confirm();
    void Delete();
    void EndNameEditing();

    TFWidgetMenuButton m_action;
    TFWidgetMenuButton m_delete;
    TFWidgetMenuButton m_back;
    VXWidgetInputField m_name;
    std::u16string m_typedName;
    TFWidgetSaveGameList m_list;
    TFWidgetImage m_thumbnail;
    TFSaveGameManager* m_profile;
    u8 m_load;
    u32 m_result = kNothing;
    TFSaveGame* m_chosen = nullptr;
    i32 m_surface = -1;
};
