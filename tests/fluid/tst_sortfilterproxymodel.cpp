/*
 * Tests a filtering proxy through small in-memory models: rows go into a RowsModel, filters are
 * attached to the proxy with appendFilter, and the helpers read back which names or source rows
 * are left. Filters are tried singly, inverted, disabled and grouped in AnyOf. Other tests watch
 * the count signal while the source or a filter changes. The text search is checked against
 * rowsContaining, a plain scan of the source, so its results must match that scan after each edit
 * of the text or the model. A filter's parent object handles its lifetime, while appendFilter puts
 * it to work.
 */
#include "qml/SortFilterProxyModel/AnyOf.h"
#include "qml/SortFilterProxyModel/RegExpFilter.h"
#include "qml/SortFilterProxyModel/SortFilterProxyModel.h"
#include "qml/SortFilterProxyModel/TextSearchFilter.h"
#include "qml/SortFilterProxyModel/ValueFilter.h"
#include "qml/SortFilterProxyModel/ValueSetFilter.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using namespace qqsfpm;

namespace {

// Starting above Qt::UserRole keeps these apart from the roles that Qt defines itself.
enum Roles { NameRole = Qt::UserRole + 1, KindRole, ObjectRole, ValueRole };

// A one-column model with the roles "name", "kind", "object" and "value".
class RowsModel : public QStandardItemModel
{
public:
    // Replaces the default names instead of adding to them, so only these four can be found by
    // name through the proxy.
    QHash<int, QByteArray> roleNames() const override
    {
        return {{NameRole, "name"}, {KindRole, "kind"}, {ObjectRole, "object"}, {ValueRole, "value"}};
    }

    // Copies only the keys present in the map; a role left out has no data and reads as an invalid
    // QVariant. Keys that are not role names are ignored.
    void addRow(const QVariantMap &row)
    {
        auto *item = new QStandardItem;
        const QHash<int, QByteArray> names = roleNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (row.contains(QString::fromLatin1(it.value())))
                item->setData(row.value(QString::fromLatin1(it.value())), it.key());
        }
        // The model takes ownership of the item. It is filled beforehand, so a new row reaches the
        // proxy complete, as one insertion with no data changes after it.
        appendRow(item);
    }
};

// Each row also gets the kind "station", so a filter on that role has a text to look at that
// matches none of the cabinet names.
std::unique_ptr<RowsModel> namesModel(const QStringList &names)
{
    auto model = std::make_unique<RowsModel>();
    for (const QString &name : names)
        model->addRow({{QStringLiteral("name"), name}, {QStringLiteral("kind"), QStringLiteral("station")}});
    return model;
}

// Reads through the proxy's own count and get, so the list is in proxy order.
QStringList namesOf(const QQmlSortFilterProxyModel &proxy)
{
    QStringList names;
    for (int row = 0; row < proxy.count(); ++row)
        names << proxy.get(row, QStringLiteral("name")).toString();
    return names;
}

// Tells rows apart even when their values look the same, which the tests with repeated or
// mixed-type values need.
QList<int> sourceRowsOf(const QQmlSortFilterProxyModel &proxy)
{
    QList<int> rows;
    for (int row = 0; row < proxy.count(); ++row)
        rows << proxy.mapToSource(row);
    return rows;
}

// Sets up the filter completely before the caller appends it, so the proxy never evaluates it half
// configured. The parent deletes it.
RegExpFilter *regExpFilter(const QString &role, const QString &pattern, RegExpFilter::PatternSyntax syntax,
                           Qt::CaseSensitivity cs, QObject *parent)
{
    auto *filter = new RegExpFilter(parent);
    filter->setRoleName(role);
    filter->setPattern(pattern);
    filter->setSyntax(syntax);
    filter->setCaseSensitivity(cs);
    return filter;
}

// The rows a search for `text` over the roles "name" and "kind" keeps: the source rows in which
// either contains it, letters in either case.
QList<int> rowsContaining(const RowsModel &model, const QString &text)
{
    // Uses QString::contains on the source and no part of the filter, so it serves as an
    // independent reference. An empty text is contained in every string, a null one too, so it
    // keeps all rows.
    QList<int> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (index.data(NameRole).toString().contains(text, Qt::CaseInsensitive)
            || index.data(KindRole).toString().contains(text, Qt::CaseInsensitive))
            rows << row;
    }
    return rows;
}

// Three near misses of one another: capital with a blank, small letters with a dot, and capital
// with an extra x. Taken as a pattern in any case, "шкаф.1" would match the first as well, since a
// dot stands for the blank; taken literally it matches only the second.
const QStringList cabinets = {QStringLiteral("Шкаф 1"), QStringLiteral("шкаф.1"), QStringLiteral("Шкаф x1")};

} // namespace

class TestSortFilterProxyModel : public QObject
{
    Q_OBJECT

private slots:
    void anyOfFixedStringIgnoresCaseAndTakesDotsLiterally();
    void regExpSyntaxes_data();
    void regExpSyntaxes();
    void anyOfWithEveryChildDisabledKeepsNothing();
    void invertedValueFilterDropsItsValue();
    void getReadsEveryRoleOfARow();
    void countFollowsTheSource();
    void newFilterAnnouncesTheCountOnce();
    void valueSetMembership_data();
    void valueSetMembership();
    void valueSetReadsBackAsWritten();
    void sameValueSetAgainChangesNothing();
    void unknownRoleAcceptsNothing();
    void textSearchKeepsWhatContainsTheText();
    void textSearchFollowsTheSource();
};

void TestSortFilterProxyModel::anyOfFixedStringIgnoresCaseAndTakesDotsLiterally()
{
    // Declared before the proxy, so the proxy is destroyed first and never outlives its source.
    // The other tests keep the same order.
    const auto model = namesModel(cabinets);
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    auto *anyOf = new AnyOf(&proxy);
    anyOf->appendFilter(regExpFilter("name", "ШКАФ.1", RegExpFilter::FixedString, Qt::CaseInsensitive, anyOf));
    // No row has such a kind, so this child accepts nothing; a row must stay when just one of the
    // children accepts it.
    anyOf->appendFilter(regExpFilter("kind", "ШКАФ.1", RegExpFilter::FixedString, Qt::CaseInsensitive, anyOf));
    proxy.appendFilter(anyOf);

    QCOMPARE(namesOf(proxy), QStringList{QStringLiteral("шкаф.1")});
    QCOMPARE(proxy.mapToSource(0), 1);
    // Source row 1 is the only one kept and becomes proxy row 0. A filtered source row, like 0,
    // and a proxy row past the end, like 5, both map to -1.
    QCOMPARE(proxy.mapFromSource(1), 0);
    QCOMPARE(proxy.mapFromSource(0), -1);
    QCOMPARE(proxy.mapToSource(5), -1);
}

void TestSortFilterProxyModel::regExpSyntaxes_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("syntax");
    QTest::addColumn<int>("caseSensitivity");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("regexp") << "^Шкаф \\d$" << int(RegExpFilter::RegExp) << int(Qt::CaseSensitive)
                            << QStringList{cabinets[0]};
    // The pattern asks for white space before the digit, so "шкаф.1" drops out even though case is
    // ignored.
    QTest::newRow("regexp, any case") << "^ШКАФ\\s\\d$" << int(RegExpFilter::RegExp) << int(Qt::CaseInsensitive)
                                      << QStringList{cabinets[0]};
    // The pattern means any text, an x and exactly one more character, which fits only "Шкаф x1".
    QTest::newRow("wildcard") << "*x?" << int(RegExpFilter::Wildcard) << int(Qt::CaseSensitive)
                              << QStringList{cabinets[2]};
    QTest::newRow("fixed string, case kept") << "Шкаф" << int(RegExpFilter::FixedString) << int(Qt::CaseSensitive)
                                             << QStringList{cabinets[0], cabinets[2]};
    // No name contains the three characters "[1]". Read as a regular expression it would be a set
    // holding 1 and match all three names.
    QTest::newRow("fixed string with brackets") << "[1]" << int(RegExpFilter::FixedString)
                                                << int(Qt::CaseSensitive) << QStringList{};
    // An empty pattern lets everything through instead of nothing.
    QTest::newRow("empty pattern") << "" << int(RegExpFilter::FixedString) << int(Qt::CaseSensitive) << cabinets;
}

void TestSortFilterProxyModel::regExpSyntaxes()
{
    QFETCH(QString, pattern);
    QFETCH(int, syntax);
    QFETCH(int, caseSensitivity);
    QFETCH(QStringList, kept);

    const auto model = namesModel(cabinets);
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    // The table carries both enums as int, so they are cast back here.
    proxy.appendFilter(regExpFilter("name", pattern, RegExpFilter::PatternSyntax(syntax),
                                    Qt::CaseSensitivity(caseSensitivity), &proxy));
    QCOMPARE(namesOf(proxy), kept);
}

void TestSortFilterProxyModel::anyOfWithEveryChildDisabledKeepsNothing()
{
    const auto model = namesModel(cabinets);
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    auto *anyOf = new AnyOf(&proxy);
    // "1" occurs in all three names and "x" only in the last, so the count shows which child is
    // still at work.
    RegExpFilter *first = regExpFilter("name", "1", RegExpFilter::FixedString, Qt::CaseSensitive, anyOf);
    RegExpFilter *second = regExpFilter("name", "x", RegExpFilter::FixedString, Qt::CaseSensitive, anyOf);
    anyOf->appendFilter(first);
    anyOf->appendFilter(second);
    proxy.appendFilter(anyOf);
    QCOMPARE(proxy.count(), 3);

    first->setEnabled(false);
    QCOMPARE(namesOf(proxy), QStringList{cabinets[2]});
    second->setEnabled(false);
    // A disabled child is skipped and does not count as accepting. With none left no child can
    // accept a row, so the group keeps nothing.
    QCOMPARE(proxy.count(), 0);
    // Disabling the group itself is different: the proxy then has no active filter and shows all
    // rows.
    anyOf->setEnabled(false);
    QCOMPARE(proxy.count(), 3);
}

void TestSortFilterProxyModel::invertedValueFilterDropsItsValue()
{
    RowsModel model;
    for (const char *kind : {"error", "info", "error", "alert"})
        model.addRow({{QStringLiteral("kind"), QString::fromLatin1(kind)}});
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    auto *filter = new ValueFilter(&proxy);
    filter->setRoleName(QStringLiteral("kind"));
    proxy.appendFilter(filter);
    QCOMPARE(proxy.count(), 4); // no value set yet

    filter->setValue(QStringLiteral("error"));
    // Rows 0 and 2 hold "error". Inverting keeps exactly the others, 1 and 3.
    QCOMPARE(sourceRowsOf(proxy), (QList<int>{0, 2}));
    filter->setInverted(true);
    QCOMPARE(sourceRowsOf(proxy), (QList<int>{1, 3}));
    // Being disabled wins over being inverted, so all four rows return.
    filter->setEnabled(false);
    QCOMPARE(proxy.count(), 4);
}

void TestSortFilterProxyModel::getReadsEveryRoleOfARow()
{
    // The row stores only a pointer to this object, so it is declared first and outlives the model
    // and the proxy.
    QObject station;
    RowsModel model;
    model.addRow({{QStringLiteral("name"), QStringLiteral("Шкаф 1")},
                  {QStringLiteral("object"), QVariant::fromValue(&station)}});
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);

    const QVariantMap row = proxy.get(0);
    QCOMPARE(row.value(QStringLiteral("name")).toString(), QStringLiteral("Шкаф 1"));
    QVERIFY(row.contains(QStringLiteral("object")));
    QCOMPARE(row.value(QStringLiteral("object")).value<QObject *>(), &station);
    // The kind was never set for this row, yet its key is there: get returns an entry for each
    // role, with an invalid value where there is no data.
    QVERIFY(row.contains(QStringLiteral("kind")));
    // A row past the end gives an empty map, and an unknown role name gives an invalid value.
    QVERIFY(proxy.get(1).isEmpty());
    QVERIFY(!proxy.get(0, QStringLiteral("missing")).isValid());
}

void TestSortFilterProxyModel::countFollowsTheSource()
{
    const auto model = namesModel({QStringLiteral("b"), QStringLiteral("a")});
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    // Attached after the source is set, so the signals of the setup are not counted.
    QSignalSpy counts(&proxy, &QQmlSortFilterProxyModel::countChanged);

    model->addRow({{QStringLiteral("name"), QStringLiteral("c")}});
    QCOMPARE(proxy.count(), 3);
    QCOMPARE(counts.count(), 1);
    model->removeRow(0);
    QCOMPARE(proxy.count(), 2);
    QCOMPARE(counts.count(), 2);
    model->setSortRole(NameRole);
    model->sort(0); // a layout change
    // Sorting leaves the count at 2, yet countChanged is emitted: the signal says that the count
    // may have changed, not that it has.
    QCOMPARE(counts.count(), 3);
    model->clear(); // a reset
    QCOMPARE(proxy.count(), 0);
    // Only a lower bound, as a reset may announce the count more than once.
    QVERIFY(counts.count() >= 4);
}

void TestSortFilterProxyModel::newFilterAnnouncesTheCountOnce()
{
    // Every other row leaves and comes back: runs of rows, each removed or inserted on its own,
    // and the count announced once a change, when it is final.
    const auto model = namesModel({QStringLiteral("a1"), QStringLiteral("b"), QStringLiteral("a2"),
                                   QStringLiteral("b"), QStringLiteral("a3"), QStringLiteral("b")});
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    RegExpFilter *filter = regExpFilter("name", "", RegExpFilter::FixedString, Qt::CaseSensitive, &proxy);
    proxy.appendFilter(filter);
    QCOMPARE(proxy.count(), 6);
    // With the pattern "a" rows 1, 3 and 5 leave. No two of them are adjacent, so they go as three
    // separate removals.
    QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);
    QList<int> counts;
    // Records the count as a listener would read it inside the signal. Announcing each removal on
    // its own would give 5, 4, 3 in place of the single 3.
    connect(&proxy, &QQmlSortFilterProxyModel::countChanged, this,
            [&] { counts.append(proxy.count()); });

    filter->setPattern(QStringLiteral("a"));
    QCOMPARE(removed.count(), 3);
    QCOMPARE(counts, QList<int>{3});
    filter->setPattern(QString());
    QCOMPARE(inserted.count(), 3);
    QCOMPARE(counts, (QList<int>{3, 6}));

    // Rows that the source adds are announced as they come.
    model->addRow({{QStringLiteral("name"), QStringLiteral("a4")}});
    // One added row gives one more announcement, and the new row passes because the pattern is
    // empty again.
    QCOMPARE(counts, (QList<int>{3, 6, 7}));
}

void TestSortFilterProxyModel::valueSetMembership_data()
{
    QTest::addColumn<QVariantList>("roleValues");
    QTest::addColumn<QVariant>("set");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QList<int>>("kept");

    // If the string "abc" were split into characters, the set would keep rows 1, 2 and 3; as one
    // whole value it keeps row 0 alone.
    const QVariantList letters{QStringLiteral("abc"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("one string is one whole value") << letters << QVariant(QStringLiteral("abc")) << false
                                                   << QList<int>{0};
    QTest::newRow("one byte array is one whole value")
        << QVariantList{QByteArray("ab"), QByteArray("a")} << QVariant(QByteArray("ab")) << false << QList<int>{0};
    QTest::newRow("list with repeats") << QVariantList{1, 2, 3, 4} << QVariant(QVariantList{1, 2, 2, 3}) << false
                                       << QList<int>{0, 1, 2};
    // The type is part of membership: the integer 1 is not the real 1.0, so neither row is kept.
    QTest::newRow("whole numbers against reals") << QVariantList{1, 2} << QVariant(QVariantList{1.0, 2.0}) << false
                                                 << QList<int>{};
    QTest::newRow("reals against reals") << QVariantList{1.0, 2.5} << QVariant(QVariantList{2.5}) << false
                                         << QList<int>{1};
    QTest::newRow("text against a number") << QVariantList{QStringLiteral("1"), 1}
                                           << QVariant(QVariantList{1}) << false << QList<int>{1};
    // The kept rows follow the order of the source, 1 then 3, and not the order in which the set
    // lists its values.
    QTest::newRow("strings") << letters << QVariant(QStringList{QStringLiteral("c"), QStringLiteral("a")}) << false
                             << QList<int>{1, 3};
    // An empty set is a real condition that no value meets, so nothing is kept, and inverted it
    // keeps everything.
    QTest::newRow("empty set") << letters << QVariant(QVariantList{}) << false << QList<int>{};
    QTest::newRow("empty set, inverted") << letters << QVariant(QVariantList{}) << true << QList<int>{0, 1, 2, 3};
    QTest::newRow("inverted") << QVariantList{1, 2, 3} << QVariant(QVariantList{2}) << true << QList<int>{0, 2};
    // An invalid QVariant can be a member, and it then matches rows whose role has no data.
    QTest::newRow("a missing value as member") << QVariantList{QVariant(), 1} << QVariant(QVariantList{QVariant()})
                                               << false << QList<int>{0};
    // The third row is midnight of the same day, but as a QDateTime it is not a member; only the
    // QDate in row 1 is.
    QTest::newRow("dates, serialised")
        << QVariantList{QDate(2024, 1, 1), QDate(2024, 1, 2), QDateTime(QDate(2024, 1, 2), QTime(0, 0))}
        << QVariant(QVariantList{QDate(2024, 1, 2)}) << false << QList<int>{1};
    // The integer 0 does not count as false.
    QTest::newRow("booleans") << QVariantList{true, false, 0} << QVariant(QVariantList{false}) << false
                              << QList<int>{1};
}

void TestSortFilterProxyModel::valueSetMembership()
{
    QFETCH(QVariantList, roleValues);
    QFETCH(QVariant, set);
    QFETCH(bool, inverted);
    QFETCH(QList<int>, kept);

    RowsModel model;
    for (const QVariant &value : roleValues)
        model.addRow({{QStringLiteral("value"), value}});
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    auto *filter = new ValueSetFilter(&proxy);
    filter->setRoleName(QStringLiteral("value"));
    filter->setInverted(inverted);
    filter->setValues(set);
    proxy.appendFilter(filter);
    // Compares row numbers and not values, so a row such as the integer 1 can't be mistaken for
    // the text "1".
    QCOMPARE(sourceRowsOf(proxy), kept);
}

void TestSortFilterProxyModel::valueSetReadsBackAsWritten()
{
    ValueSetFilter filter;
    filter.setValues(QVariantList{1, 2, 2, 3});
    // The list comes back with its repeat, while memberCount counts distinct values: four entries,
    // three members.
    QCOMPARE(filter.values().toList(), (QVariantList{1, 2, 2, 3}));
    QCOMPARE(filter.memberCount(), 3);

    filter.setValues(QStringLiteral("abc"));
    // A single value reads back as a list of one.
    QCOMPARE(filter.values().toList(), QVariantList{QStringLiteral("abc")});
    QCOMPARE(filter.memberCount(), 1);

    QObject object;
    // Objects are told apart by their address: the same pointer twice is one member, and another
    // object is none.
    filter.setValues(QVariantList{QVariant::fromValue(&object), QVariant::fromValue(&object)});
    QCOMPARE(filter.memberCount(), 1);
    QVERIFY(filter.contains(QVariant::fromValue(&object)));
    QObject other;
    QVERIFY(!filter.contains(QVariant::fromValue(&other)));
}

void TestSortFilterProxyModel::sameValueSetAgainChangesNothing()
{
    ValueSetFilter filter;
    filter.setValues(QVariantList{1, 2, 2, 3});
    // Both spies are attached after the first assignment, so they count only what the later ones
    // cause.
    QSignalSpy values(&filter, &ValueSetFilter::valuesChanged);
    QSignalSpy invalidated(&filter, &Filter::invalidated);

    filter.setValues(QVariantList{1, 2, 2, 3});
    QCOMPARE(values.count(), 0);
    QCOMPARE(invalidated.count(), 0);

    // Equal as numbers but of another type: another set.
    filter.setValues(QVariantList{1.0, 2.0, 2.0, 3.0});
    // QVariant's own comparison calls 1 and 1.0 equal, so a check for an unchanged list must look
    // at the types too, or this change would be lost.
    QCOMPARE(values.count(), 1);
    QCOMPARE(invalidated.count(), 1);
    QVERIFY(!filter.contains(1));
    QVERIFY(filter.contains(1.0));
}

void TestSortFilterProxyModel::unknownRoleAcceptsNothing()
{
    const auto model = namesModel(cabinets);
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    auto *filter = new ValueSetFilter(&proxy);
    filter->setRoleName(QStringLiteral("missing"));
    // Both values occur in the model, but under "name" and "kind". Nothing is kept, which shows
    // that no other role is read in place of the missing one.
    filter->setValues(QVariantList{cabinets[0], QStringLiteral("station")});
    proxy.appendFilter(filter);
    QCOMPARE(proxy.count(), 0);

    // Unless a missing value is itself a member.
    filter->setValues(QVariantList{QVariant()});
    // An unknown role reads as a missing value in each row, so all three match.
    QCOMPARE(proxy.count(), 3);
}

void TestSortFilterProxyModel::textSearchKeepsWhatContainsTheText()
{
    RowsModel model;
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("Шкаф Ёлка"), QStringLiteral("+7 900 123-45-67")}, {QStringLiteral("шкаф ёж"), QStringLiteral("12 34")},
        {QStringLiteral("Straße"), QStringLiteral("+79001234567")},        {QStringLiteral("ΟΔΟΣ σοφός"), QStringLiteral("")},
        {QStringLiteral("\U00010400 Deseret"), QStringLiteral("x")},        {QStringLiteral("ШКАФ 12"), QStringLiteral("A1;B2")},
        {QString(), QString()}};
    // The rows bring Cyrillic in both cases, the three forms of sigma, a sharp s and a letter that
    // takes two UTF-16 units. The last row has two null strings, which only an empty text can
    // match.
    for (const auto &[name, kind] : rows)
        model.addRow({{QStringLiteral("name"), name}, {QStringLiteral("kind"), kind}});
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    auto *search = new TextSearchFilter(&proxy);
    search->setRoleNames({QStringLiteral("name"), QStringLiteral("kind")});
    proxy.appendFilter(search);
    // Before any text is set the search lets all rows through.
    QCOMPARE(proxy.count(), model.rowCount());

    // Typed, deleted and replaced as an operator would; every step keeps what contains the text.
    const QStringList texts{"ш",  "шк", "шка", "шкаф ё", "шкаф ёл", "шк", "", "Ё", "ЁЖ", "1", "12", "123", "12",
                            "+7", "+7 9", "b2", "a1;", "σ", "Σ", "ς", "ΟΣ", "ß", "SS", "ss",
                            QStringLiteral("\U00010428"), QStringLiteral("\U00010400"), "x", "xy", "", "Straße"};
    // One filter lives through all the steps, so each starts from the state the last one left.
    // "123" keeps rows 0 and 2, and going back to "12" must bring 1 and 5 back; lengthening,
    // shortening and replacing the text all have to agree with a fresh scan.
    for (const QString &text : texts) {
        search->setText(text);
        QCOMPARE(search->text(), text);
        QVERIFY2(sourceRowsOf(proxy) == rowsContaining(model, text), qPrintable(text));
    }
}

void TestSortFilterProxyModel::textSearchFollowsTheSource()
{
    std::unique_ptr<RowsModel> model = namesModel({"ab 1", "cd 2", "ab 3", "ef 4"});
    QQmlSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    auto *search = new TextSearchFilter(&proxy);
    search->setRoleNames({QStringLiteral("name"), QStringLiteral("kind")});
    proxy.appendFilter(search);
    // Sets the text and compares with a fresh scan of the model. A QCOMPARE that fails in here
    // leaves only the lambda: the test is marked as failed, but the steps after it still run.
    const auto check = [&](const QString &text) {
        search->setText(text);
        QCOMPARE(sourceRowsOf(proxy), rowsContaining(*model, text));
    };
    check(QStringLiteral("a"));
    check(QStringLiteral("ab"));

    // A row dropped by the search gets a name that matches, while the search stays and after it narrows.
    model->item(1)->setData(QStringLiteral("xab 2"), NameRole);
    // Row 1 had been dropped under "a" and "ab"; its new name must bring it in although the text
    // did not change. The kept rows are now 0, 1 and 2.
    QCOMPARE(sourceRowsOf(proxy), rowsContaining(*model, QStringLiteral("ab")));
    check(QStringLiteral("ab "));
    model->item(0)->setData(QStringLiteral("gone"), NameRole);
    // The reverse case: row 0 no longer matches and must leave, which keeps 1 and 2.
    QCOMPARE(sourceRowsOf(proxy), rowsContaining(*model, QStringLiteral("ab ")));

    // Rows come and go before and among the kept ones.
    model->insertRow(0, new QStandardItem);
    // The row was inserted empty and gets its name only now, so it has to enter through a data
    // change. The older rows have all moved down by one: rows 0, 2 and 3 are kept.
    model->item(0)->setData(QStringLiteral("AB 0"), NameRole);
    QCOMPARE(sourceRowsOf(proxy), rowsContaining(*model, QStringLiteral("ab ")));
    // Takes out "xab 2", a kept row in the middle. "ab 3" moves from row 3 to 2, so anything
    // remembered by row number has to move with it.
    model->removeRow(2);
    QCOMPARE(sourceRowsOf(proxy), rowsContaining(*model, QStringLiteral("ab ")));
    check(QStringLiteral("ab 3"));
    // Widens the text again after the moves: "AB 0" in row 0 has to return beside row 2.
    check(QStringLiteral("ab"));
    model->clear();
    model->addRow({{QStringLiteral("name"), QStringLiteral("zab")}});
    // The search text is still "ab" after the reset. The new row 0 must be judged by its own name
    // and not by what held for the old row 0.
    QCOMPARE(sourceRowsOf(proxy), QList<int>{0});
    // Narrows once more so that the last row drops out and the proxy ends empty.
    check(QStringLiteral("abc"));
}

QTEST_MAIN(TestSortFilterProxyModel)
#include "tst_sortfilterproxymodel.moc"
