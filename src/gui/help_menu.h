#pragma once

#include <QObject>
#include <QPointer>

#include "gui/window_services.h"

class QMenuBar;
class QWidget;

namespace tessaly {

class AddressGate;

// The Help menu: the user guide (F1 from anywhere in the window), the maker's
// pages and the About box, which opens over `owner` and stays one. Every page
// and the About box's link pass through `gate` (the entry actions' one).
class HelpMenu final : public QObject {
    Q_OBJECT
  public:
    HelpMenu(QMenuBar& bar, const MainWindowServices& services, AddressGate& gate, QWidget& owner);

    void mnuContent_Click();
    void mnuHomepage_Click();
    void mnuSupport_Click();
    void mnuAbout_Click();
    // Closes the About box if it is open.
    void closeAbout();

  private:
    MainWindowServices services_;
    AddressGate& gate_;
    QWidget& owner_;
    QPointer<QWidget> about_;
};

}  // namespace tessaly
