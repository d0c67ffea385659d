#pragma once

#include <string>

#include "platform/toolkit.h"

class QMenu;
class QPoint;

namespace tessaly {

class AppLog;
class SettingsStore;

// Shows a popup menu at a screen position and runs the chosen command.
// Tests give the window a fake that records the menu's state instead.
class MenuPopper {
  public:
    virtual ~MenuPopper() = default;
    virtual void popup(QMenu& menu, const QPoint& globalPos) = 0;
};

// What the window and its features are given from outside: the settings and
// the log, the prompts and dialogs, the desktop shell, the popup menus.
struct MainWindowServices {
    SettingsStore& settings;
    AppLog& log;
    Toolkit& toolkit;
    Shell& shell;
    MenuPopper& popper;
    std::string applicationFolder;
};

}  // namespace tessaly
