/*
 * Carries out the platform's prompts, file dialogs, clipboard and shell requests with Qt, parented
 * to the owner widget each object holds. Paths go out as std::string through QFile::encodeName and
 * come in through PathText. Every dialog here blocks and returns the user's choice, except the
 * properties window, which stays open beside the main window.
 */
#include "gui/qt_platform.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>

#include "core/app/identity.h"
#include "core/ui/texts.h"
#include "gui/ui_text.h"

namespace tessaly {

namespace {

// kTitle is read with its explicit length, so it need not end in a null.
QString Title() {
    return QString::fromLatin1(kTitle.data(), static_cast<qsizetype>(kTitle.size()));
}

}  // namespace

// Keeps every other piece, the descriptions: "Text files (*.txt)|*.txt|All (*)|*" gives "Text
// files (*.txt);;All (*)". A trailing description with no pattern after it is dropped, since the
// loop needs i + 1 in range.
QString QtFilterFrom(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) out << parts[i];
    return out.join(QStringLiteral(";;"));
}

MsgAnswer QtToolkit::messageBox(const std::string& text, MsgIcon icon, MsgButtons buttons) {
    // The box is parented to the owner only while the owner is visible, so a prompt shown at
    // start-up, before the window appears, still opens on its own.
    QMessageBox box(owner_ && owner_->isVisible() ? owner_ : nullptr);
    box.setWindowTitle(Title());
    QString t = QString::fromStdString(text);
    // CRLF pairs become single newlines so each line break shows once.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(t);
    switch (icon) {
        case MsgIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    switch (buttons) {
        case MsgButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MsgButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // Ok, Yes and No map directly; anything else, such as Cancel or closing the box, is Cancel,
    // except that a YesNo box has no Cancel to give and so counts as No.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MsgAnswer::Ok;
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        default:
            return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    }
}

std::string QtToolkit::saveFileName(const std::string& title, const std::string& filter,
                                    const std::string& initialFolder) {
    const QString name = QFileDialog::getSaveFileName(
        owner_, QString::fromStdString(title), PathText(initialFolder), QtFilterFrom(filter));
    // A cancelled dialog gives an empty name, so the caller gets an empty string.
    return QFile::encodeName(name).toStdString();
}

std::string QtToolkit::documentsFolder() {
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .toStdString();
}

std::string QtToolkit::openFileName(const std::string& title) {
    const QString name = QFileDialog::getOpenFileName(owner_, QString::fromStdString(title));
    return QFile::encodeName(name).toStdString();
}

std::string QtToolkit::pickFolder(const std::string& title) {
    const QString dir = QFileDialog::getExistingDirectory(owner_, QString::fromStdString(title));
    return QFile::encodeName(dir).toStdString();
}

void QtToolkit::setClipboardText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
}

// exec blocks until the menu closes, so a chosen action has already run when popup returns.
void QtToolkit::popup(QMenu& menu, const QPoint& globalPos) { menu.exec(globalPos); }

// An absolute path (the help page beside the program) opens as a local
// file. Anything else is an address, opened exactly as given: nothing is
// completed or guessed, and no relative name is looked for on disk. An
// address Qt cannot take whole is not opened.
void QtShell::open(const std::string& addressOrPath) {
    // An empty string skips this branch, has no scheme below and so opens nothing.
    if (!addressOrPath.empty() && addressOrPath.front() == '/') {
        QDesktopServices::openUrl(QUrl::fromLocalFile(PathText(addressOrPath)));
        return;
    }
    // StrictMode rejects malformed input instead of repairing it, and the scheme check refuses a
    // bare relative name such as "help.html".
    const QUrl url(QString::fromStdString(addressOrPath), QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) QDesktopServices::openUrl(url);
}

void QtShell::showProperties(const std::string& path) {
    const QString name = PathText(path);
    const QFileInfo info(name);
    // The dialog lives on the heap and deletes itself when closed, so showProperties returns at
    // once.
    auto* dialog = new QDialog(owner_);
    dialog->setObjectName("propertiesDialog");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(info.fileName() + UiText(texts::kPropertiesTitle));
    auto* form = new QFormLayout(dialog);
    const QLocale locale;
    auto add = [&](const QString& label, const QString& value) {
        auto* v = new QLabel(value, dialog);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, v);
    };
    add(UiText(texts::kLocationLabel), name);
    // A path that no longer exists shows only its location and a status row instead of the
    // details.
    if (info.exists()) {
        // The size shows twice, the locale's short form and the exact byte count: 1536 bytes reads
        // as 1.50 KiB and 1,536 in an English locale.
        add(UiText(texts::kSizeLabel), UiText(texts::kSizeValue)
                                           .arg(locale.formattedDataSize(info.size()))
                                           .arg(locale.toString(info.size())));
        add(UiText(texts::kCreatedLabel), locale.toString(info.birthTime(), QLocale::LongFormat));
        add(UiText(texts::kModifiedLabel),
            locale.toString(info.lastModified(), QLocale::LongFormat));
        add(UiText(texts::kAccessedLabel), locale.toString(info.lastRead(), QLocale::LongFormat));
        add(UiText(texts::kOwnerLabel), info.owner() + QStringLiteral(" / ") + info.group());
        const auto p = info.permissions();
        // Nine characters in the order owner, group, other, each r, w, x or a dash; read and write
        // for the owner only gives rw-------.
        QString perms;
        perms += (p & QFile::ReadOwner) ? 'r' : '-';
        perms += (p & QFile::WriteOwner) ? 'w' : '-';
        perms += (p & QFile::ExeOwner) ? 'x' : '-';
        perms += (p & QFile::ReadGroup) ? 'r' : '-';
        perms += (p & QFile::WriteGroup) ? 'w' : '-';
        perms += (p & QFile::ExeGroup) ? 'x' : '-';
        perms += (p & QFile::ReadOther) ? 'r' : '-';
        perms += (p & QFile::WriteOther) ? 'w' : '-';
        perms += (p & QFile::ExeOther) ? 'x' : '-';
        add(UiText(texts::kPermissionsLabel), perms);
    } else {
        add(UiText(texts::kStatusLabel), UiText(texts::kFileGone));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button emits rejected, which closes the dialog and so deletes it.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    form->addRow(buttons);
    dialog->show();
}

}  // namespace tessaly
