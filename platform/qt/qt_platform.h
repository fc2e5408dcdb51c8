// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Qt side of the platform: message boxes, clock, event pump and screen.

#include <chrono>

#include "platform/platform.h"

namespace ks::platform::qt {

class QtMessageBoxes : public MessageBoxes {
public:
    int MsgBox(const std::string& text, MsgBoxStyle style, const std::string& title) override;
    int MsgBox(const std::u32string& text, MsgBoxStyle style, const std::string& title) override;
};

class QtClock : public Clock {
public:
    std::string TimeOfDay() override;
    DateTime Now() override;
};

class QtEventPump : public EventPump {
public:
    // Runs what is pending, unless it did so less than kEvery ago: a pump costs a few
    // microseconds even with nothing to do, a loop calls it for every folder of a disk, and no
    // click or repaint is more than that late.
    void DoEvents() override;
    static constexpr std::chrono::microseconds kEvery{1000};

private:
    std::chrono::steady_clock::time_point last_{};
};

class QtScreen : public Screen {
public:
    int WidthTwips() override;
    int HeightTwips() override;
};

}  // namespace ks::platform::qt
