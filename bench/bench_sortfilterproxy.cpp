// The filtering proxy: the log page's filters over a large log against a hand-written proxy
// doing the same tests, its growth from 10,000 to 100,000 rows, and a 1,000-value set filter
// against one value filter.
#include "qml/SortFilterProxyModel/AnyOf.h"
#include "qml/SortFilterProxyModel/RegExpFilter.h"
#include "qml/SortFilterProxyModel/SortFilterProxyModel.h"
#include "qml/SortFilterProxyModel/ValueFilter.h"
#include "qml/SortFilterProxyModel/ValueSetFilter.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qqsfpm;

namespace {

enum Roles { TypeRole = Qt::UserRole + 1, PhoneRole, StationNameRole, MessageRole };

// Row i takes types[i % 5], so each type fills a fifth of the rows. hiddenTypes repeats four of
// these strings and has to spell them the same way, or that type stays listed.
const QStringList types = {QStringLiteral("info"), QStringLiteral("error"), QStringLiteral("alert"),
                           QStringLiteral("success"), QStringLiteral("system")};

// Log entries as the log model serves them.
class LogRows : public QAbstractListModel
{
public:
    // Rows depend only on their index, so separately built models of one size hold equal data.
    // Phones repeat every 5000 rows and station names every 500: row 5007 has the phone of row 7,
    // +79000000007.
    explicit LogRows(int count)
    {
        m_rows.reserve(count);
        for (int i = 0; i < count; ++i) {
            m_rows.push_back({types[i % types.size()], QStringLiteral("+7900%1").arg(i % 5000, 7, 10, QLatin1Char('0')),
                              QStringLiteral("Шкаф %1").arg(i % 500),
                              QStringLiteral("Ответ станции номер %1: состояние получено").arg(i)});
        }
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    // The row is not range-checked, so the index must be a valid one of this model.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const Row &row = m_rows[size_t(index.row())];
        switch (role) {
        case TypeRole: return row.type;
        case PhoneRole: return row.phone;
        case StationNameRole: return row.stationName;
        case MessageRole: return row.message;
        default: return {};
        }
    }

    // The filters find their roles by these names; they must match the strings given to
    // setRoleName below.
    QHash<int, QByteArray> roleNames() const override
    {
        return {{TypeRole, "type"}, {PhoneRole, "phone"}, {StationNameRole, "stationName"}, {MessageRole, "message"}};
    }

    QString phone(int row) const { return m_rows[size_t(row)].phone; }

private:
    struct Row
    {
        QString type, phone, stationName, message;
    };
    std::vector<Row> m_rows;
};

// The page's state measured: four types ticked off (only "info" listed) and a search.
const QStringList hiddenTypes = {QStringLiteral("error"), QStringLiteral("alert"), QStringLiteral("success"),
                                 QStringLiteral("system")};
// Upper case against the rows' "Шкаф", so it matches only when case is ignored, Cyrillic included.
// It finds stations 1, 10-19 and 100-199. With "info" alone listed, i must also divide by 5, which
// leaves 22 rows in every 500, or 4400 of 100,000.
const QString searchText = QStringLiteral("ШКАФ 1");

// The same tests written by hand with fixed role numbers.
class HandWrittenLogProxy : public QSortFilterProxyModel
{
protected:
    // The type is tested first, so four rows in five are refused after reading a single role. The
    // search then stops at the first role that matches.
    bool filterAcceptsRow(int sourceRow, const QModelIndex &parent) const override
    {
        const QModelIndex index = sourceModel()->index(sourceRow, 0, parent);
        const QString type = index.data(TypeRole).toString();
        for (const QString &hidden : hiddenTypes) {
            if (type == hidden)
                return false;
        }
        for (int role : {PhoneRole, StationNameRole, MessageRole}) {
            if (index.data(role).toString().contains(searchText, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
};

void addLogFilters(QQmlSortFilterProxyModel &proxy)
{
    for (const QString &type : types) {
        auto *filter = new ValueFilter(&proxy);
        filter->setRoleName(QStringLiteral("type"));
        filter->setValue(type);
        filter->setInverted(true);
        // The "info" filter is added too but stays disabled. Were all five inverted filters
        // enabled, no row would pass.
        filter->setEnabled(hiddenTypes.contains(type));
        proxy.appendFilter(filter);
    }
    // The three role searches are alternatives, so they sit inside one AnyOf. Appended straight to
    // the proxy, they would all have to match, and no row has the text in all three roles.
    auto *search = new AnyOf(&proxy);
    for (const char *role : {"phone", "stationName", "message"}) {
        auto *filter = new RegExpFilter(search);
        filter->setRoleName(QString::fromLatin1(role));
        filter->setPattern(searchText);
        filter->setSyntax(RegExpFilter::FixedString);
        filter->setCaseSensitivity(Qt::CaseInsensitive);
        search->appendFilter(filter);
    }
    proxy.appendFilter(search);
}

// Best of several full filterings of the source through the proxy, in ms.
double filterTime(QSortFilterProxyModel &proxy, QAbstractItemModel &source, int *kept = nullptr)
{
    // This attachment is untimed, so even the first timed run uses a proxy that has been attached
    // before.
    proxy.setSourceModel(&source);
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        // Detaching drops the rows mapped by the previous run, so the next attachment filters
        // everything again.
        proxy.setSourceModel(nullptr);
        QElapsedTimer timer;
        timer.start();
        proxy.setSourceModel(&source);
        // QSortFilterProxyModel maps its rows lazily; asking for the count inside the timed span
        // forces the filtering.
        const int rows = proxy.rowCount();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        if (kept)
            *kept = rows;
    }
    return best;
}

double logFilters(int rows, int *kept)
{
    // The proxy is still attached when filterTime returns. Declared first, the source is destroyed
    // after it.
    LogRows source(rows);
    QQmlSortFilterProxyModel proxy;
    addLogFilters(proxy);
    return filterTime(proxy, source, kept);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    int keptByProxy = 0;
    int keptByHand = 0;
    const double large = logFilters(100000, &keptByProxy);
    LogRows source(100000);
    HandWrittenLogProxy hand;
    const double reference = filterTime(hand, source, &keptByHand);
    // The times are comparable only if both proxies keep the same rows, so differing counts end
    // the run before any figure is printed.
    if (keptByProxy != keptByHand) {
        std::printf("the proxies disagree: %d rows against %d\n", keptByProxy, keptByHand);
        return 1;
    }
    std::printf("log page filters, 100000 rows: %.1f ms (ratio %.2f to hand-written proxy; target 2)\n", large,
                large / reference);

    // Ten times the rows would give a ratio of 10 if the cost were strictly linear.
    const double small = logFilters(10000, nullptr);
    std::printf("log page filters growth: %.1f ms for 100000 rows (ratio %.2f to 10000 rows; target 12)\n", large,
                large / small);

    // One role test per row: a set of 1000 phones against one phone.
    QQmlSortFilterProxyModel single;
    auto *value = new ValueFilter(&single);
    value->setRoleName(QStringLiteral("phone"));
    value->setValue(source.phone(7));
    single.appendFilter(value);
    // Every third row up to 2997 stays below the 5000-row repeat, so 1000 values are 1000
    // different phones.
    const auto setFilterTime = [&source](int count) {
        QQmlSortFilterProxyModel set;
        auto *members = new ValueSetFilter(&set);
        members->setRoleName(QStringLiteral("phone"));
        QVariantList phones;
        for (int i = 0; i < count; ++i)
            phones << source.phone(i * 3);
        members->setValues(phones);
        set.appendFilter(members);
        // Milliseconds to nanoseconds, then per row: 20 ms becomes 200 ns/row. The divisor must
        // equal the row count of source.
        return filterTime(set, source) * 1e6 / 100000;
    };
    const double oneValue = filterTime(single, source) * 1e6 / 100000;
    const double thousandValues = setFilterTime(1000);
    const double tenValues = setFilterTime(10);
    std::printf("value set filter of 1000 values: %.1f ns/row (ratio %.2f to one value filter; target 1)\n",
                thousandValues, thousandValues / oneValue);
    std::printf("value set filter size: %.1f ns/row for 1000 values (ratio %.2f to 10 values; target 1)\n",
                thousandValues, thousandValues / tenValues);
    return 0;
}
