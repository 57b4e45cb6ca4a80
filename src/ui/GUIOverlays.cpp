// The UI manager's pop-up dialog, transition overlay and tap hint.
#include "ui/GUIManager.h"

#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "ui/PopUpController.h"
#include "ui/UITransition.h"

void GUIManager::PopUp(const std::string& setUpperTitle, const std::string& setHeader, const std::string& setInfoText,
                       int setPriceText, Action setPositiveButton, Action setNegativeButton,
                       const std::string& setPositiveButtonText, const std::string& setNegativeButtonText,
                       const std::string& desiredPositiveButtonSound) {
    // An open dialog is filled again; otherwise a new one opens.
    if (!activePopUp) activePopUp = &GetScene().Instantiate(Module("UIPopUp"), &CanvasTransform());
    PopUpController* dialog = activePopUp->GetComponent<PopUpController>();
    if (!dialog) throw NullReferenceError("the UI module \"UIPopUp\" has no PopUpController at its root");
    dialog->UpdatePopUp(setUpperTitle, setHeader, setInfoText, setPriceText, std::move(setPositiveButton),
                        std::move(setNegativeButton), setPositiveButtonText, setNegativeButtonText,
                        desiredPositiveButtonSound);
}

void GUIManager::PopUpClose() {
    GameObject* open = activePopUp.TryGet();
    if (!open) return;
    // As if the player pressed "NO": every listener of the negative button runs, and the dialog closes.
    if (PopUpController* dialog = open->GetComponent<PopUpController>()) dialog->negativeButton->onClick.Invoke();
    activePopUp.Reset();
}

void GUIManager::UITransition(Action callThisAfter, const std::string& worldName, const std::string& levelNo) {
    // Made at the top of the scene; the overlay puts itself under the canvas and ends by itself.
    GameObject& overlay = GetScene().Instantiate(Module("UITransition"));
    ::UITransition* transition = overlay.GetComponent<::UITransition>();
    if (!transition) throw NullReferenceError("the UI module \"UITransition\" has no UITransition at its root");
    const auto given = [](const std::string& text) {
        return text.empty() ? std::nullopt : std::optional<std::string>(text);
    };
    transition->TransitionStart(CanvasTransform(), TransitionDuration, std::move(callThisAfter), given(worldName),
                                given(levelNo));
}

void GUIManager::InitTapTap() {
    if (tapTapObj) return;
    tapTapObj = &GetScene().Instantiate(Module("TapTap"), &CanvasTransform());
}

void GUIManager::KillTapTap() {
    if (GameObject* hint = tapTapObj.TryGet()) GetScene().Destroy(*hint);
    tapTapObj.Reset();
}
