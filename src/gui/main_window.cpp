#include "gui/main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>
#include <new>
#include <utility>
#include <variant>

#include "core/actions/lookup_services.h"
#include "core/app/identity.h"
#include "core/app/install_layout.h"
#include "core/app/startup.h"
#include "core/records/record_list.h"
#include "core/search/index_search.h"
#include "core/settings/app_log.h"
#include "core/settings/settings_store.h"
#include "core/ui/texts.h"
#include "gui/app_icon.h"
#include "gui/contents/contents_model.h"
#include "gui/contents/contents_tab.h"
#include "gui/entry_actions.h"
#include "gui/files/files_model.h"
#include "gui/files/files_tab.h"
#include "gui/help_menu.h"
#include "gui/lists_menu.h"
#include "gui/named_path.h"
#include "gui/read_progress.h"
#include "gui/records/carve_unallocated.h"
#include "gui/records/records_panel.h"
#include "gui/records/records_tab.h"
#include "gui/search_row.h"
#include "gui/tab_strip.h"
#include "gui/ui_text.h"
#include "gui/widgets.h"
#include "gui/window_placement.h"
#include "images/disk_image.h"
#include "platform/files.h"

namespace tessaly {

namespace {

std::string Str(std::string_view s) { return std::string(s); }

MsgIcon IconOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Information:
            return MsgIcon::Information;
        case MessageKind::Warning:
            return MsgIcon::Exclamation;
        case MessageKind::ErrorReport:
            break;
    }
    return MsgIcon::None;
}

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Clang before 17 deduces no aggregate's template arguments by itself.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Runs a list's append of delivered rows. A list that finds no memory for
// them stays as it was (the models make room first), and the work stops, to
// end with the report of a full list.
template <typename Append>
void AppendOrStop(BackgroundWork& work, Append&& append) {
    try {
        append();
    } catch (const std::bad_alloc&) {
        work.listOutOfMemory();
    }
}

}  // namespace

MainWindow::MainWindow(const MainWindowServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services), title_(kTitle), rects_(DesignRects()) {
    setObjectName("frmMain");
    setWindowIcon(AppIcon());
    setAcceptDrops(true);
    work_ = new BackgroundWork(services_.log, this);
    entries_ = new EntryActions(services_, *this);
    buildWidgets();
    buildMenus();
    connectWork();
    render();
    // The window opens at its design size, sized once the menu bar is filled
    // so that its height is known.
    placement_->resizeOuter(kDesignClientWidth + kNonClientWidth,
                            kDesignClientHeight + kNonClientHeight);
    placement_->setMinimumOuter();
}

MainWindow::~MainWindow() { work_->stopAndWait(); }

void MainWindow::connectWork() {
    connect(work_, &BackgroundWork::filesDelivered, this, [this](FilesDelivery& delivery) {
        AppendOrStop(*work_, [&] { files_->model().appendRows(std::move(delivery.rows)); });
        if (!delivery.folder.empty()) apply(WalkEnteredFolder{std::move(delivery.folder)});
    });
    connect(work_, &BackgroundWork::contentsDelivered, this, [this](ContentsRows& rows) {
        AppendOrStop(*work_, [&] { contents_->model().appendRows(std::move(rows)); });
    });
    connect(work_, &BackgroundWork::walkFinished, this, &MainWindow::finishSearch);
    connect(work_, &BackgroundWork::recordsRead, records_, &RecordsTab::take);
    connect(work_, &BackgroundWork::recordsRead, this, [this](const RecordsRead& read) {
        if (read.provenance) {
            services_.log.write(Str(texts::kLogDigestsOf) + session_.contentsFile() + ": MD5 " +
                                read.provenance->digests.md5 + ", SHA-256 " +
                                read.provenance->digests.sha256);
        }
    });
    connect(work_, &BackgroundWork::scanFinished, this, &MainWindow::finishExtraction);
    connect(work_, &BackgroundWork::readAllFinished, this, &MainWindow::finishReadAll);
}

void MainWindow::buildWidgets() {
    auto* central = new QWidget(this);
    central->setObjectName("frmMainClient");
    central->setMouseTracking(true);
    central->setAutoFillBackground(true);
    SetColours(*central, WindowBackground(), Qt::black);
    central->installEventFilter(this);
    setCentralWidget(central);
    statusBar()->setObjectName("StatusBar1");
    statusBar()->setSizeGripEnabled(true);
    // The status line's text gives way to the counts and the progress bar
    // beside it, and middles out a long path so its file name shows.
    status_ = new ElidedLabel(statusBar(), Qt::ElideMiddle);
    status_->setObjectName("lblStatus");
    statusBar()->addWidget(status_, 1);

    // The features, each with its widgets, in the order Tab walks them.
    tabs_ = new TabStrip(*central, [this](ListKind list) { showTab(list); });
    files_ = new FilesTab(*central, services_);
    contents_ = new ContentsTab(*central, services_, *entries_);
    records_ = new RecordsTab(*central, *statusBar(), services_, *entries_);
    for (ReportList* list : {&files_->list(), &contents_->list(), &records_->panel().table()})
        tabs_->resetHoverOver(*list->viewport());
    connect(files_, &FilesTab::readRequested, this, [this](const std::string& path) {
        // The search row stays disabled until the scan ends.
        ExtractContents(path, ExtractFrom::FilesList);
    });
    connect(contents_, &ContentsTab::findBarToggled, this, &MainWindow::Form_Resize);
    connect(contents_, &ContentsTab::findBarOpenAsked, this, [this] {
        apply(FindBarOpened{});
        contents_->focusFindBar();
    });
    connect(contents_, &ContentsTab::findBarCloseAsked, this, &MainWindow::closeFindBar);
    connect(records_, &RecordsTab::countChanged, this,
            [this](std::size_t count) { tabs_->setCount(ListKind::Records, count); });

    search_ = new SearchRow(*central, services_);
    connect(search_, &SearchRow::searchClicked, this, &MainWindow::lblSearch_Click);

    progress_ = new ReadProgress(*statusBar(), [this] {
        const BackgroundWork::Progress p = work_->progress();
        apply(ReadProgressed{p.done, p.total, p.file, p.files, p.records});
    });

    controls_ = {&tabs_->shape(ListKind::Files),
                 &tabs_->label(ListKind::Files),
                 &tabs_->shape(ListKind::Contents),
                 &tabs_->label(ListKind::Contents),
                 &tabs_->shape(ListKind::Records),
                 &tabs_->label(ListKind::Records),
                 &files_->list(),
                 &contents_->list(),
                 &search_->label(),
                 &search_->field(),
                 &search_->browseButton(),
                 &search_->searchButton(),
                 nullptr};  // the status line is the main window's own
    placement_ = std::make_unique<WindowPlacement>(*this, files_->list(), contents_->list());
    WidenTabs(rects_, textNeeds());
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        if (QWidget* w = controls_[i]) placement_->place(*w, rects_[i]);
    }
}

void MainWindow::buildMenus() {
    auto* file = menuBar()->addMenu(UiText(texts::kFileMenu));
    auto* open = file->addAction(UiText(texts::kOpenFileItem));
    open->setObjectName("mnuOpenFile");
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(open, &QAction::triggered, this, &MainWindow::mnuOpenFile_Click);
    auto* image = file->addAction(UiText(texts::kOpenImageItem));
    image->setObjectName("mnuOpenImage");
    connect(image, &QAction::triggered, this, &MainWindow::mnuOpenImage_Click);
    auto* readAll = file->addAction(UiText(texts::kReadAllItem));
    readAll->setObjectName("mnuReadAll");
    connect(readAll, &QAction::triggered, this, &MainWindow::mnuReadAll_Click);
    connect(file, &QMenu::aboutToShow, this,
            [this, readAll] { readAll->setEnabled(session_.canReadAll(rowsIn(ListKind::Files))); });
    auto* carve = file->addAction(UiText(texts::kCarveItem));
    carve->setObjectName("mnuCarve");
    connect(carve, &QAction::triggered, this, &MainWindow::mnuCarve_Click);
    connect(file, &QMenu::aboutToShow, this, [this, carve] {
        carve->setEnabled(searchedImage_ && !busy() && session_.view() == View::Files);
    });
    records_->addFileItems(*file);
    file->addSeparator();
    auto* exit = file->addAction(UiText(texts::kExitItem));
    exit->setObjectName("mnuExit");
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    auto* view = menuBar()->addMenu(UiText(texts::kViewMenu));
    view->setObjectName("mnuViewMenu");
    records_->addViewItems(*view);

    auto* tools = menuBar()->addMenu(UiText(texts::kToolsMenu));
    tools->setObjectName("mnuTools");
    entries_->addToolsItems(*tools);

    help_ = new HelpMenu(*menuBar(), services_, entries_->gate(), *this);

    listsMenu_ = new ListsMenu(*this, services_, session_, *entries_, *files_, *contents_);
}

MsgAnswer MainWindow::message(const std::string& text, MsgIcon icon, MsgButtons buttons) {
    return services_.toolkit.messageBox(text, icon, buttons);
}

// ------------------------------------------------------------------- state

void MainWindow::apply(const Event& event) {
    const Effects effects = session_.handle(event);
    render();
    for (const Effect& effect : effects) perform(effect);
}

void MainWindow::perform(const Effect& effect) {
    std::visit(Overloaded{
                   [this](const ShowSearchRoot& e) { search_->field().setPath(e.root); },
                   [this](const StartWalk& e) {
                       searchedImage_ = e.image;
                       work_->startWalk(e.root, e.image);
                   },
                   [this](const StartScan& e) {
                       // The load steps end before the scan fills the list.
                       ensureLoaded();
                       work_->startScan(e.path, OpenToRead(e.path));
                       progress_->start();
                   },
                   [this](const StartReadAll&) {
                       ensureLoaded();
                       std::vector<std::string> paths;
                       const int rows = files_->model().rowCount();
                       paths.reserve(static_cast<std::size_t>(rows));
                       for (int row = 0; row < rows; ++row)
                           paths.push_back(files_->model().row(row).location);
                       work_->startReadAll(std::move(paths));
                       progress_->start();
                   },
                   [this](const ConfirmRead& e) {
                       if (message(Str(texts::kWarnMayTakeAMoment), MsgIcon::Exclamation,
                                   MsgButtons::OkCancel) != MsgAnswer::Ok) {
                           return;
                       }
                       // Read from the event loop once the window shows, so
                       // that it can be watched and stopped.
                       pendingRead_ = e;
                       if (isVisible()) startReadWhenShown();
                   },
                   [this](const StopWork& e) {
                       if (e.wait) {
                           work_->stopAndWait();
                       } else {
                           work_->requestStop();
                       }
                   },
                   [this](const ClearList& e) {
                       switch (e.list) {
                           case ListKind::Files:
                               if (files_->model().rowCount() > 0) files_->model().clear();
                               break;
                           case ListKind::Contents:
                               contents_->model().clear();
                               // The next file's rows start at their beginning.
                               contents_->list().horizontalScrollBar()->setValue(0);
                               break;
                           case ListKind::Records:
                               records_->take({});
                               break;
                       }
                   },
                   [this](const LogLine& e) { services_.log.write(e.text); },
                   [this](const ShowMessage& e) { message(e.text, IconOf(e.kind)); },
               },
               effect);
}

// Shows the session's controls; nothing here decides anything.
void MainWindow::render() {
    const Controls c = session_.controls();
    files_->show(c.list(ListKind::Files));
    contents_->show(c.list(ListKind::Contents), c.findBarOpen, c.findBarVisible);
    records_->show(c.list(ListKind::Records));
    search_->show(c);
    if (const QString status = PathText(c.status); status_->text() != status) {
        status_->setText(status);
        emit statusChanged(status);
    }
    setWindowTitle(QString::fromStdString(title_ + Str(c.titleTag)));
    tabs_->select(c.selectedTab);
    progress_->show(c.progress);
}

QString MainWindow::statusText() const { return status_->text(); }

void MainWindow::closeFindBar() {
    if (!session_.controls().findBarOpen) return;
    apply(FindBarClosed{});
    contents_->list().setFocus();
}

// ---------------------------------------------------------------- start-up

void MainWindow::startUp(const std::string& commandLineText) {
    services_.log.write(Str(texts::kLogInitializing) + title_ + " v." +
                        std::to_string(kVersion.major) + "." + std::to_string(kVersion.minor) +
                        "." + std::to_string(kVersion.revision));
    if (!commandLineText.empty()) {
        const std::string path = StartupPath(commandLineText);
        Named named = NamedBy(path);
        // A start-up path that matches a file as a pattern is read as it
        // always was (the read then says what it finds).
        if (named.named == PathNames::Neither && FileExists(path)) named.named = PathNames::File;
        // A folder or an image fills "Search in", which the load steps set
        // first.
        if (named.named == PathNames::Folder || named.named == PathNames::Image) ensureLoaded();
        apply(OpenRequested{path, named.named, ExtractFrom::StartUp, named.unreadable});
    }
    ensureLoaded();
}

void MainWindow::startReadWhenShown() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (const auto read = std::exchange(pendingRead_, std::nullopt)) {
                ExtractContents(read->path, read->from);
            }
        },
        Qt::QueuedConnection);
}

void MainWindow::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    Form_Load();
}

void MainWindow::Form_Load() {
    placement_->setFirstColumns();

    // A settings file that exists and cannot be read is said at once: its
    // values do not count, and it is never rewritten.
    if (const std::string unreadable = ReadLookupSwitches(services_.settings).unreadable;
        !unreadable.empty()) {
        services_.log.write(unreadable);
        message(unreadable + "\r\n\r\n" + Str(texts::kSettingsUnreadable), MsgIcon::Exclamation);
    }
    search_->load();
    const WindowPlacement::Restored placed = placement_->restore(services_.settings);
    services_.log.write(Str(texts::kLogTop) + FormatSingle(placed.top));
    services_.log.write(Str(texts::kLogLeft) + FormatSingle(placed.left));
    services_.log.write(Str(texts::kLogHeight) + FormatSingle(placed.height));
    services_.log.write(Str(texts::kLogWidth) + FormatSingle(placed.width));
    entries_->refreshLookups();
    records_->load();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing stops a running walk or scan first and waits for its thread;
    // a confirmed read not begun yet is dropped.
    pendingRead_.reset();
    apply(WindowClosing{});

    auto& log = services_.log;
    auto& settings = services_.settings;
    log.write(Str(texts::kLogPreparingToClose) + title_);
    log.write(Str(texts::kLogSaving) + title_ + Str(texts::kLogSettingsWord));
    // The log says what really happened: a write that failed is named with
    // its reason (the first one's), and only a close that stored every key
    // says the settings were saved.
    const std::string typed = search_->field().path();
    std::string failure = search_->save(
        session_.searchRootToStore(typed, NamedBy(typed).named, search_->storedRoot()));
    std::string why;
    if (!settings.write(settings::kVersion, VersionText(), &why) && failure.empty()) failure = why;
    why = placement_->save(settings);
    if (failure.empty()) failure = why;
    log.write(failure.empty() ? Str(texts::kLogSettingsSaved)
                              : Str(texts::kLogSettingsNotSaved) + settings.settingsFilePath() +
                                    ": " + failure + Str(texts::kLogNotSavedEnd));
    help_->closeAbout();
    event->accept();
}

// ------------------------------------------------------------ search, read

void MainWindow::lblSearch_Click() {
    switch (session_.searchAction()) {
        case SearchAction::Search: {
            const std::string typed = search_->field().path();
            const Named named = NamedBy(typed);
            apply(SearchClicked{typed, search_->storedRoot(), named.named, named.unreadable});
            break;
        }
        case SearchAction::Back:
            apply(BackClicked{});
            break;
        case SearchAction::Stop:
            apply(StopClicked{});
            break;
    }
}

void MainWindow::finishSearch(const std::string& seconds, bool listFull, int rootError,
                              std::size_t problems) {
    apply(WalkFinished{static_cast<std::size_t>(files_->model().rowCount()), seconds, listFull,
                       rootError, problems});
    if (!session_.closing()) emit workFinished();
}

void MainWindow::ExtractContents(const std::string& path, ExtractFrom from) {
    apply(ExtractRequested{path, from});
}

void MainWindow::finishExtraction(const ScanOutcome& outcome, const std::string& seconds,
                                  bool listFull) {
    progress_->stop();
    apply(ScanFinished{static_cast<std::size_t>(contents_->model().rowCount()), outcome.ok,
                       outcome.ok ? std::string() : outcome.error.ReportText(), seconds, listFull});
    if (!session_.closing()) emit workFinished();
}

void MainWindow::mnuReadAll_Click() { apply(ReadAllRequested{rowsIn(ListKind::Files)}); }

void MainWindow::finishReadAll(std::size_t filesRead, std::size_t notRead,
                               const std::string& seconds, bool listFull) {
    progress_->stop();
    apply(ReadAllFinished{records_->total(), filesRead, notRead, seconds, listFull});
    if (!session_.closing()) emit workFinished();
}

// ------------------------------------------------------------------ routing

std::size_t MainWindow::rowsIn(ListKind list) const {
    switch (list) {
        case ListKind::Files:
            return static_cast<std::size_t>(files_->model().rowCount());
        case ListKind::Contents:
            return static_cast<std::size_t>(contents_->model().rowCount());
        case ListKind::Records:
            break;
    }
    return records_->total();
}

void MainWindow::mnuOpenFile_Click() {
    const std::string path = services_.toolkit.openFileName(Str(texts::kOpenFileTitle));
    if (!path.empty()) openPath(path);
}

void MainWindow::mnuOpenImage_Click() {
    if (!ReadsDiskImages()) {
        message(Str(kNoDiskImages), MsgIcon::Exclamation);
        return;
    }
    const std::string path = services_.toolkit.openFileName(Str(texts::kOpenImageTitle));
    if (path.empty()) return;
    // Recognised by its content; a file that holds no image is said so.
    const Named named = NamedBy(path);
    if (named.named == PathNames::File) {
        message(path + Str(texts::kIsNoDiskImage), MsgIcon::Exclamation);
        return;
    }
    apply(OpenRequested{path, named.named, ExtractFrom::Opened, named.unreadable});
}

void MainWindow::openPath(const std::string& path) {
    const Named named = NamedBy(path);
    apply(OpenRequested{path, named.named, ExtractFrom::Opened, named.unreadable});
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const std::string path = DroppedFile(event->mimeData());
    if (path.empty()) return;
    event->acceptProposedAction();
    openPath(path);
}

void MainWindow::mnuCarve_Click() {
    if (!searchedImage_ || busy() || session_.view() != View::Files) return;
    std::optional<RecordsRead> read =
        CarveUnallocated(*this, services_, session_.searchedRoot(), work_->rowBudget());
    if (!read) return;
    records_->take(*read);
    showTab(ListKind::Records);
}

void MainWindow::showTab(ListKind list) { apply(TabClicked{list, rowsIn(list)}); }
void MainWindow::lblFiles_Click() { showTab(ListKind::Files); }
void MainWindow::lblContent_Click() { showTab(ListKind::Contents); }
void MainWindow::lblRecords_Click() { showTab(ListKind::Records); }

// -------------------------------------------------------------- mouse, keys

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::MouseMove) Form_MouseMove();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::Form_MouseMove() {
    search_->resetHover();
    tabs_->resetHover();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    Form_MouseMove();
    QMainWindow::mouseMoveEvent(event);
}

// F1 opens help from anywhere in the window, with any modifier held; the
// search field and the lists pass it up here untyped. The key goes no
// further. Every other key passes through.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {  // whatever modifier is held
        event->accept();
        help_->mnuContent_Click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// ----------------------------------------------------------------- layout

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    Form_Resize();
    if (pendingRead_) startReadWhenShown();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

TextNeeds MainWindow::textNeeds() const {
    const SearchRow::Needs row = search_->needs();
    const auto twips = [this](int pixels) { return placement_->toTwips(pixels); };
    return {.tabCaption = twips(tabs_->widestCaption()),
            .rowHeight = twips(row.height),
            .searchInLabel = twips(row.label),
            .browse = twips(row.browse),
            .search = twips(row.search)};
}

void MainWindow::Form_Resize() {
    if (isMinimized() || inLayout_) return;
    inLayout_ = true;
    const MinimumCheck check = CheckMinimum(placement_->outerWidth(), placement_->outerHeight());
    // One message and one correction per dimension, width first.
    if (check.widthTooSmall) {
        message(Str(texts::kMinimumWidth), MsgIcon::Information);
        placement_->resizeOuter(check.width, placement_->outerHeight());
    }
    if (check.heightTooSmall) {
        message(Str(texts::kMinimumHeight), MsgIcon::Information);
        placement_->resizeOuter(check.width, check.height);
    }
    const LayoutResult layout = LayoutFor(check.width, check.height, rects_);
    rects_ = layout.rects;
    // The search row whole above the status line, whatever the fonts.
    FitSearchRow(rects_, placement_->toTwips(centralWidget()->height()), textNeeds());
    for (Control c : {Control::LvwFiles, Control::LvwContents, Control::LblSearchIn,
                      Control::TxtSearchIn, Control::LblBrowse, Control::LblSearch}) {
        placement_->place(*controls_[static_cast<std::size_t>(c)],
                          rects_[static_cast<std::size_t>(c)]);
    }
    // The Size column beside the scroll bar, never under it.
    placement_->setFilesColumn(0,
                               std::min(layout.columns.location,
                                        placement_->filesRoom() - placement_->filesColumnTwips(1)));
    placement_->setContentsColumn(layout.columns.fileContents);
    const TwipRect lists = rects_[static_cast<std::size_t>(Control::LvwContents)];
    contents_->place(*placement_, lists);
    placement_->place(records_->panel(), lists);
    inLayout_ = false;
}

}  // namespace tessaly
