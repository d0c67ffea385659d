#pragma once

#include <QAbstractProxyModel>
#include <QAbstractTableModel>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/extract/contents_rows.h"

namespace tessaly {

// The contents list: raw entries held in one arena; a row is decoded only
// when the view asks for it, and shows up to its first NUL.
class ContentsModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // As FilesModel::appendRows.
    void appendRows(ContentsRows&& batch);
    void clear();
    const ContentsRows& rows() const { return rows_; }

    // The header of the column gives, under this role, the text of its
    // longest row (by bytes shown), so the column can be made wide enough to
    // scroll to the end of it.
    static constexpr int kLongestTextRole = Qt::UserRole + 1;

  private:
    ContentsRows rows_;
    std::size_t longest_ = 0;  // the row with the most bytes shown
    std::size_t longestLength_ = 0;
};

class NoCaseFinder;

// The contents list as the find bar filters it: the rows whose shown text
// holds the text looked for, letter case ignored as in the records' filter.
// It keeps the matching rows' numbers itself (no sorting proxy's mappings),
// so that a keystroke costs one pass over the rows' bytes, and a text that
// holds the previous one looks only at the previous matches. Rows appended
// to the contents while it filters are looked at as they come.
class ContentsFindProxy final : public QAbstractProxyModel {
    Q_OBJECT
  public:
    explicit ContentsFindProxy(ContentsModel& contents, QObject* parent = nullptr);
    ~ContentsFindProxy() override;
    // `bytes` as stored (Windows-1252); nullopt matches no row.
    void setText(std::optional<std::string> bytes);
    // The rows shown.
    std::size_t matches() const { return matches_.size(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    // The contents' own header, whatever rows match.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  signals:
    // The rows shown changed: another text, or rows appended.
    void matchesChanged();

  private:
    void rowsAppended(int first);

    ContentsModel& contents_;
    std::unique_ptr<NoCaseFinder> finder_;  // null: nothing matches
    std::string text_;                      // what finder_ looks for
    std::vector<std::uint32_t> matches_;    // source rows, ascending
};

}  // namespace tessaly
