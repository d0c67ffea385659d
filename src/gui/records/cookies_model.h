#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/cookies/cookie_list.h"

namespace tessaly {

// The Records tab's cookie rows over a CookieList: sorting and filtering
// happen there, so a row of this model is a shown row. A cookie file that no
// record names shows its rows tinted, "no" in the Named column.
class CookiesModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    void setTable(std::shared_ptr<const CookieTable> table);
    void setFilter(const std::string& text, bool unmatchable);
    // nullopt: UTC; else this computer's offset from UTC (seconds ahead).
    void setZone(std::optional<std::int64_t> zoneShown);

    const CookieList& list() const { return list_; }

  private:
    CookieList list_;
    std::optional<std::int64_t> zone_;
};

}  // namespace tessaly
