#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "ui/UIAnimation.h"

#include <vector>

// The in-game progress display with its star checkpoint marks. It follows
// the play statistics for the progress and the star count.
class UIProcess : public UIAnimation {
public:
    // true: reached marks follow the star count; false: the collected star indexes.
    bool isUpdateStars = true;
    bool isShowCheckPoints = true;
    // The "checkpoint complete" mark of each star position.
    std::vector<engine::Handle<engine::GameObject>> checkPointComplete;
    // Last progress value shown.
    float lastProcess = 0.0f;

    // Last reached mark; -1 at load and after every Init.
    static int currentCheckPoint;

    static UIProcess* instance() { return instanceHandle.Get(); }
    // Nothing without a bar, while marks follow the star count, for an index
    // outside the marks, or for a mark already shown.
    static void SetStar(int checkPointIndex);

    // Hides every complete mark.
    void Init();
    void SetProcess(float endValue);
    // Marks 0 to checkPoint are shown as reached.
    void SetCheckPoint(int checkPoint);

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    static engine::Handle<UIProcess> instanceHandle;
};
