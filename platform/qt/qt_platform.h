// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Qt side of the platform: message boxes, clock, event pump and screen.

#include "platform/platform.h"

namespace ks::platform::qt {

class QtMessageBoxes : public MessageBoxes {
public:
    int MsgBox(const std::string& text, int style, const std::string& title) override;
    int MsgBox(const std::u32string& text, int style, const std::string& title) override;
};

class QtClock : public Clock {
public:
    std::string TimeOfDay() override;
    DateTime Now() override;
};

class QtEventPump : public EventPump {
public:
    void DoEvents() override;
};

class QtScreen : public Screen {
public:
    int WidthTwips() override;
    int HeightTwips() override;
};

}  // namespace ks::platform::qt
