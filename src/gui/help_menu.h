#pragma once

#include <QObject>
#include <QPointer>

#include "gui/window_services.h"

class QMenuBar;
class QWidget;

namespace tessaly {

// The Help menu: the user guide (F1 from anywhere in the window), the maker's
// pages and the About box, which opens over `owner` and stays one.
class HelpMenu final : public QObject {
    Q_OBJECT
  public:
    HelpMenu(QMenuBar& bar, const MainWindowServices& services, QWidget& owner);

    void mnuContent_Click();
    void mnuHomepage_Click();
    void mnuSupport_Click();
    void mnuAbout_Click();
    // Closes the About box if it is open.
    void closeAbout();

  private:
    MainWindowServices services_;
    QWidget& owner_;
    QPointer<QWidget> about_;
};

}  // namespace tessaly
