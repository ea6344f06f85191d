// ModelItemObserver over a QStandardItemModel with named roles, alone and behind a sorting
// QSortFilterProxyModel: following a row by number and by value through inserted, removed and
// moved rows, sorting, data changes, resets and the model's destruction.

#include "qml/EnhancedMaterial/ModelItemObserver.h"

#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

// Starts above Qt::UserRole, clear of the roles Qt defines itself. Nothing is stored under the
// display role, so sorting has to be told which role to use.
enum Role { NameRole = Qt::UserRole + 1, PowerRole, NoteRole };

// The returned item has no owner until it is put in a model with appendRow or insertRow, which
// takes it over.
QStandardItem *makeRow(const QString &name, int power)
{
    auto *item = new QStandardItem;
    item->setData(name, NameRole);
    item->setData(power, PowerRole);
    item->setData(QStringLiteral("note ") + name, NoteRole);
    return item;
}

// Rows with a name, a power figure (10, 20, ...) and a note; roles "name", "power", "note".
std::unique_ptr<QStandardItemModel> makeModel(const QStringList &names)
{
    auto model = std::make_unique<QStandardItemModel>();
    // These names are what the observer looks roles up by. They replace the model's default ones,
    // so a name such as "colour" is unknown to it.
    model->setItemRoleNames({{NameRole, "name"}, {PowerRole, "power"}, {NoteRole, "note"}});
    int power = 10;
    // The names A, B, C get the powers 10, 20, 30, so a power identifies a row as well as a name
    // does.
    for (const QString &name : names) {
        model->appendRow(makeRow(name, power));
        power += 10;
    }
    return model;
}

// A model of `names` and an observer on it.
struct Observed
{
    // Declared before the observer and so destroyed after it. A test that wants the model to go
    // first has to reset this pointer itself.
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<ModelItemObserver> observer = std::make_unique<ModelItemObserver>();
};

// Observing row `row` by its number.
Observed observeRow(const QStringList &names, int row)
{
    // Only the model is given; the observer comes from its default initialiser. Both live on the
    // heap, so the pointer handed to the observer stays valid when the struct is moved to the
    // caller.
    Observed observed{makeModel(names)};
    observed.observer->setSourceModel(observed.model.get());
    observed.observer->setItemIndex(row);
    return observed;
}

// Following the row whose "name" is `name`, in the model itself or through `proxy`.
Observed followName(const QStringList &names, const QString &name, QAbstractProxyModel *proxy = nullptr)
{
    // A proxy belongs to the caller and must be declared before the returned struct, so that the
    // observer is gone before the proxy it watches.
    Observed observed{makeModel(names)};
    QAbstractItemModel *source = observed.model.get();
    if (proxy) {
        proxy->setSourceModel(source);
        source = proxy;
    }
    observed.observer->setSourceModel(source);
    // The search needs both the value and the role. Here the value comes first;
    // sameFollowValueSearchesOnce sets them the other way round, and both orders must find the
    // row.
    observed.observer->setFollowValue(name);
    observed.observer->setFollowRoleName("name");
    return observed;
}

// The item is a map from role name to value. With nothing observed it is null, toMap() gives an
// empty map and the result is an empty string.
QString itemName(const ModelItemObserver &observer)
{
    return observer.item().toMap().value(QStringLiteral("name")).toString();
}

} // namespace

// Signal counts are read straight after the call that causes them, with no event loop in between,
// so the observer has to react and emit synchronously. Queued connections to the model would break
// these tests.
class TestModelItemObserver : public QObject
{
    Q_OBJECT

private slots:
    void observesARowByNumber();
    void rowPastTheEndObservesNothing();
    void insertedRowAboveKeepsTheItem();
    void removedRowLosesTheItem();
    void followsAValueWhenItsRowMoves_data();
    void followsAValueWhenItsRowMoves();
    void followRoleOrValueNotFound_data();
    void followRoleOrValueNotFound();
    void sameFollowValueSearchesOnce();
    void sortingKeepsItemOrRowNumber_data();
    void sortingKeepsItemOrRowNumber();
    void dataChangesRefreshForWatchedRoles_data();
    void dataChangesRefreshForWatchedRoles();
    void changedFollowValueSearchesAgain();
    void resetReReadsTheModel();
    void destroyedModelLeavesNothingObserved();
    void indexByField_data();
    void indexByField();
};

void TestModelItemObserver::observesARowByNumber()
{
    const auto model = makeModel({"A", "B", "C"});
    ModelItemObserver observer;
    QCOMPARE(observer.currentIndex(), -1);
    QVERIFY(observer.item().isNull());

    observer.setSourceModel(model.get());
    QCOMPARE(observer.currentIndex(), -1); // no row requested yet

    // Created after the model is attached, so they count only what the row request causes.
    QSignalSpy itemSpy(&observer, &ModelItemObserver::itemChanged);
    QSignalSpy indexSpy(&observer, &ModelItemObserver::itemIndexChanged);
    observer.setItemIndex(1);
    QCOMPARE(observer.itemIndex(), 1);
    QCOMPARE(observer.currentIndex(), 1);
    QCOMPARE(itemSpy.count(), 1);
    QCOMPARE(indexSpy.count(), 1);
    // The item holds all three roles, since no list of wanted roles has been set.
    const QVariantMap item = observer.item().toMap();
    QCOMPARE(item.value("name").toString(), QStringLiteral("B"));
    QCOMPARE(item.value("power").toInt(), 20);
    QCOMPARE(item.value("note").toString(), QStringLiteral("note B"));

    // The same row number is observed in a model attached later.
    const auto other = makeModel({"X", "Y"});
    // `other` is declared after the observer and is destroyed before it, so the observer also has
    // to cope with losing its model at the end of this test.
    observer.setSourceModel(other.get());
    QCOMPARE(itemName(observer), QStringLiteral("Y"));
}

void TestModelItemObserver::rowPastTheEndObservesNothing()
{
    // Starts on a real row, so that going to "nothing" is a change the spies can see.
    const Observed observed = observeRow({"A", "B", "C"}, 0);
    ModelItemObserver &observer = *observed.observer;

    QSignalSpy indexSpy(&observer, &ModelItemObserver::itemIndexChanged);
    QSignalSpy currentSpy(&observer, &ModelItemObserver::currentIndexChanged);
    QSignalSpy itemSpy(&observer, &ModelItemObserver::itemChanged);
    // Row 5 of three rows: itemIndex() reports -1, not the number asked for, yet the 5 is
    // remembered for the layout change below.
    observer.setItemIndex(5);
    QCOMPARE(indexSpy.count(), 1);
    QCOMPARE(currentSpy.count(), 1);
    QCOMPARE(observer.itemIndex(), -1);
    QVERIFY(observer.item().isNull());
    QCOMPARE(itemSpy.count(), 1); // bindings on `item` learn that the row is gone

    // Once the model has six rows, a layout change returns to the requested row number.
    for (const char *name : {"D", "E", "F"})
        observed.model->appendRow(makeRow(name, 0));
    // Emitted by hand, since appending rows does not make the model report a layout change. D, E
    // and F are rows 3, 4 and 5, so the remembered 5 now names F.
    emit observed.model->layoutChanged();
    QCOMPARE(observer.currentIndex(), 5);
    QCOMPARE(itemName(observer), QStringLiteral("F"));
}

void TestModelItemObserver::insertedRowAboveKeepsTheItem()
{
    const Observed observed = observeRow({"A", "B", "C"}, 1);
    ModelItemObserver &observer = *observed.observer;

    QSignalSpy currentSpy(&observer, &ModelItemObserver::currentIndexChanged);
    QSignalSpy itemSpy(&observer, &ModelItemObserver::itemChanged);
    // The rows become Z A B C, so B goes from row 1 to row 2 and both index getters follow it.
    observed.model->insertRow(0, makeRow(QStringLiteral("Z"), 5));
    QCOMPARE(observer.currentIndex(), 2);
    QCOMPARE(observer.itemIndex(), 2);
    QCOMPARE(currentSpy.count(), 1);
    // The row number changed but the values did not, so bindings on `item` are not disturbed.
    QCOMPARE(itemSpy.count(), 0);
    QCOMPARE(itemName(observer), QStringLiteral("B"));
}

void TestModelItemObserver::removedRowLosesTheItem()
{
    const Observed observed = observeRow({"A", "B", "C"}, 1);
    ModelItemObserver &observer = *observed.observer;

    QSignalSpy currentSpy(&observer, &ModelItemObserver::currentIndexChanged);
    QSignalSpy itemSpy(&observer, &ModelItemObserver::itemChanged);
    QSignalSpy indexSpy(&observer, &ModelItemObserver::itemIndexChanged);
    // C moves up into row 1, but the observer must not slide onto it: the item it held is gone, so
    // it observes nothing.
    observed.model->removeRow(1);
    QCOMPARE(observer.currentIndex(), -1);
    QVERIFY(observer.item().isNull());
    QCOMPARE(currentSpy.count(), 1);
    QCOMPARE(itemSpy.count(), 1);
    // The loss is reported through currentIndexChanged and itemChanged alone. This differs from
    // setItemIndex with a row past the end, which does emit itemIndexChanged.
    QCOMPARE(indexSpy.count(), 0);

    // Removing other rows now changes nothing more about the item.
    observed.model->removeRow(0);
    // The item was null already, so there is no second change to report.
    QCOMPARE(itemSpy.count(), 1);
}

// All cases start from A B C D with B on row 1. "take" and "duplicate" both end as A C D B, "sort"
// as D C B A, and "insert" passes through Z Y A B C D, where B is on row 3.
void TestModelItemObserver::followsAValueWhenItsRowMoves_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("expectedRow");
    QTest::newRow("row taken and put back at the end") << "take" << 3;
    QTest::newRow("row removed, another holds the value") << "duplicate" << 3;
    QTest::newRow("model sorted descending") << "sort" << 2;
    QTest::newRow("rows inserted above") << "insert" << 3;
}

void TestModelItemObserver::followsAValueWhenItsRowMoves()
{
    QFETCH(QString, move);
    QFETCH(int, expectedRow);

    QSortFilterProxyModel proxy;
    // The proxy is not sorted yet, so its rows match the source rows one to one and source row 1
    // is also the observed row.
    const Observed observed = followName({"A", "B", "C", "D"}, QStringLiteral("B"), &proxy);
    QStandardItemModel *model = observed.model.get();
    const ModelItemObserver &observer = *observed.observer;
    QCOMPARE(observer.currentIndex(), 1);

    if (move == "take") {
        // takeRow() removes the row without deleting its items, which belong to the test until
        // appendRow() hands them back.
        const QList<QStandardItem *> row = model->takeRow(1);
        // While the row is out, no row holds "B". The observer keeps the value it follows, so it
        // finds the row again once it is appended.
        QCOMPARE(observer.currentIndex(), -1);
        model->appendRow(row);
    } else if (move == "duplicate") {
        // Added before the old row goes, so that when row 1 is removed the search already has
        // another "B" to find.
        model->appendRow(makeRow(QStringLiteral("B"), 99));
        model->removeRow(1);
    } else if (move == "sort") {
        // The default sort role is the display role, which is empty in these rows.
        proxy.setSortRole(NameRole);
        proxy.sort(0, Qt::DescendingOrder); // D C B A
    } else if (move == "insert") {
        model->insertRow(0, makeRow(QStringLiteral("Y"), 1));
        model->insertRow(0, makeRow(QStringLiteral("Z"), 1));
        QCOMPARE(observer.currentIndex(), 3);
        model->removeRow(0);
        // Removing Z shifts B from 3 to 2. The 3 from the data table is the row before this step,
        // so it is replaced for the common check below.
        expectedRow = 2;
    }
    QCOMPARE(observer.currentIndex(), expectedRow);
    QCOMPARE(itemName(observer), QStringLiteral("B"));
}

void TestModelItemObserver::followRoleOrValueNotFound_data()
{
    QTest::addColumn<QByteArray>("role");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("role not in the model") << QByteArray("colour") << QVariant(QStringLiteral("B"));
    QTest::newRow("value no row holds") << QByteArray("name") << QVariant(QStringLiteral("Q"));
    // The power role exists, but its values are numbers and "twenty" cannot be converted to one.
    QTest::newRow("value of another type") << QByteArray("power") << QVariant(QStringLiteral("twenty"));
}

void TestModelItemObserver::followRoleOrValueNotFound()
{
    QFETCH(QByteArray, role);
    QFETCH(QVariant, value);

    // Row 1 is observed by number first, so the -1 below proves that a failed search lets go of
    // the old row instead of keeping it.
    const Observed observed = observeRow({"A", "B", "C"}, 1);
    ModelItemObserver &observer = *observed.observer;
    observer.setFollowValue(value);

    QSignalSpy roleSpy(&observer, &ModelItemObserver::itemSearchRoleChanged);
    observer.setFollowRoleName(role);
    // The role counts as changed even though it leads to no row.
    QCOMPARE(roleSpy.count(), 1);
    QCOMPARE(observer.itemIndex(), -1);
    QVERIFY(observer.item().isNull());
}

void TestModelItemObserver::sameFollowValueSearchesOnce()
{
    // Starts with no row requested, so the step from -1 to row 2 is the only index change the spy
    // should count.
    const Observed observed = observeRow({"A", "B", "C"}, -1);
    ModelItemObserver &observer = *observed.observer;
    observer.setFollowRoleName("power");

    QSignalSpy valueSpy(&observer, &ModelItemObserver::itemSearchValueChanged);
    QSignalSpy indexSpy(&observer, &ModelItemObserver::itemIndexChanged);
    observer.setFollowValue(30);
    // The same value again must neither be announced nor move the index.
    observer.setFollowValue(30);
    QCOMPARE(valueSpy.count(), 1);
    QCOMPARE(indexSpy.count(), 1);
    QCOMPARE(itemName(observer), QStringLiteral("C"));

    // A number from QML arrives as a double and still matches.
    observer.setFollowValue(20.0);
    // 20.0 has to equal the stored int 20, which is row 1. A comparison that also looked at the
    // type would find nothing.
    QCOMPARE(itemName(observer), QStringLiteral("B"));
}

void TestModelItemObserver::sortingKeepsItemOrRowNumber_data()
{
    QTest::addColumn<bool>("followItemAfterSort");
    QTest::addColumn<int>("expectedRow");
    QTest::addColumn<QString>("expectedName");
    // Rows C A B sorted by name become A B C; the observer starts on row 0 ("C").
    QTest::newRow("following the item") << true << 2 << "C";
    QTest::newRow("staying on the row number") << false << 0 << "A";
}

void TestModelItemObserver::sortingKeepsItemOrRowNumber()
{
    QFETCH(bool, followItemAfterSort);
    QFETCH(int, expectedRow);
    QFETCH(QString, expectedName);

    const auto model = makeModel({"C", "A", "B"});
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    // Choosing the role does not sort anything by itself; the order stays C A B until sort() names
    // a column.
    proxy.setSortRole(NameRole);
    ModelItemObserver observer;
    observer.setSourceModel(&proxy);
    observer.setFollowItemAfterSort(followItemAfterSort);
    observer.setItemIndex(0);
    QCOMPARE(itemName(observer), QStringLiteral("C"));

    QSignalSpy currentSpy(&observer, &ModelItemObserver::currentIndexChanged);
    proxy.sort(0);
    // Expected in both cases. When the observer stays on row 0 the number is the same, but the row
    // now holds A instead of C.
    QVERIFY(currentSpy.count() >= 1);
    QCOMPARE(observer.currentIndex(), expectedRow);
    QCOMPARE(itemName(observer), expectedName);
}

void TestModelItemObserver::dataChangesRefreshForWatchedRoles_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<int>("changedRole");
    QTest::addColumn<bool>("refreshes");
    // Only "power" is wanted, so a changed note is ignored.
    QTest::newRow("role outside roles") << QStringList{"power"} << int(NoteRole) << false;
    QTest::newRow("role in roles") << QStringList{"power", "note"} << int(NoteRole) << true;
    QTest::newRow("no roles given") << QStringList{} << int(NoteRole) << true;
    // "colour" is not a role of the model. With none of the names resolved, the list counts as
    // empty and every change refreshes.
    QTest::newRow("only unknown roles given") << QStringList{"colour"} << int(NoteRole) << true;
    // The follow role is watched even when it is not listed, because a change to it can mean that
    // the row no longer holds the followed value.
    QTest::newRow("the follow role") << QStringList{"power"} << int(NameRole) << true;
}

void TestModelItemObserver::dataChangesRefreshForWatchedRoles()
{
    QFETCH(QStringList, roles);
    QFETCH(int, changedRole);
    QFETCH(bool, refreshes);

    const auto model = makeModel({"A", "B", "C"});
    ModelItemObserver observer;
    observer.setRoles(roles); // resolved once the model is attached
    observer.setSourceModel(model.get());
    observer.setFollowValue(QStringLiteral("B"));
    observer.setFollowRoleName("name");
    QCOMPARE(observer.currentIndex(), 1);

    QSignalSpy itemSpy(&observer, &ModelItemObserver::itemChanged);
    // The change names one role; the followed row keeps its value "B".
    if (changedRole == NameRole)
        emit model->dataChanged(model->index(1, 0), model->index(1, 0), {NameRole});
    else
        model->item(1)->setData(QStringLiteral("new"), changedRole);
    // Checks only whether there was a refresh, not how many, so the number of emissions is left
    // open here.
    QCOMPARE(itemSpy.count() > 0, refreshes);
    // Row 1 still holds "B", so the observer stays on it with or without a refresh.
    QCOMPARE(observer.currentIndex(), 1);
    if (refreshes && changedRole == NoteRole)
        QCOMPARE(observer.item().toMap().value("note").toString(), QStringLiteral("new"));

    // A change that names no role always refreshes.
    itemSpy.clear();
    // In Qt an empty role list means that any role may have changed, so a filter by role must let
    // it through.
    emit model->dataChanged(model->index(1, 0), model->index(1, 0), {});
    QCOMPARE(itemSpy.count(), 1);

    // A change of other rows is not looked at.
    itemSpy.clear();
    // Row 2 lies outside the observed row 1. The note does count as a watched role in most of the
    // cases, so it is the row check that keeps this silent.
    model->item(2)->setData(QStringLiteral("other"), NoteRole);
    QCOMPARE(itemSpy.count(), 0);
}

void TestModelItemObserver::changedFollowValueSearchesAgain()
{
    // "B" is on rows 1 and 3; the search runs from the top and takes the first.
    const Observed observed = followName({"A", "B", "C", "B"}, QStringLiteral("B"));
    QStandardItemModel *model = observed.model.get();
    const ModelItemObserver &observer = *observed.observer;
    QCOMPARE(observer.currentIndex(), 1);

    // The rows are now A X C B. The observed row no longer holds the value, so a new search ends
    // on row 3.
    model->item(1)->setData(QStringLiteral("X"), NameRole);
    QCOMPARE(observer.currentIndex(), 3);
    QCOMPARE(itemName(observer), QStringLiteral("B"));

    // The last "B" is gone, and the observer must let go of row 3 although that row still exists.
    model->item(3)->setData(QStringLiteral("Y"), NameRole);
    QCOMPARE(observer.currentIndex(), -1);
    QVERIFY(observer.item().isNull());
}

void TestModelItemObserver::resetReReadsTheModel()
{
    const auto first = makeModel({"A", "B", "C"});
    const auto second = makeModel({"Q", "R", "S", "B"});
    // makeModel would give this B the power 40, and the B of `first` has 20. With 77 the check
    // below can pass only if the value was read from the new model.
    second->item(3)->setData(77, PowerRole);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(first.get());

    // Two observers on one proxy: one asked for row 1 by number, the other follows the value "B".
    // Both start on the same row and must part after the reset.
    ModelItemObserver byRow;
    byRow.setSourceModel(&proxy);
    byRow.setItemIndex(1);
    ModelItemObserver byValue;
    byValue.setSourceModel(&proxy);
    byValue.setFollowValue(QStringLiteral("B"));
    byValue.setFollowRoleName("name");
    QCOMPARE(byValue.currentIndex(), 1);

    QSignalSpy rowItemSpy(&byRow, &ModelItemObserver::itemChanged);
    proxy.setSourceModel(second.get()); // a reset of the proxy
    QVERIFY(rowItemSpy.count() >= 1);
    // By number the observer stays on row 1, now R; by value the other goes from row 1 to row 3.
    QCOMPARE(byRow.currentIndex(), 1);
    QCOMPARE(itemName(byRow), QStringLiteral("R"));
    QCOMPARE(byValue.currentIndex(), 3);
    QCOMPARE(byValue.item().toMap().value("power").toInt(), 77);

    // Still connected after the reset.
    second->insertRow(0, makeRow(QStringLiteral("P"), 1));
    // The rows are now P Q R S B. Although byRow was set by number, an insertion above moves it
    // along with its item R from 1 to 2, while B goes from 3 to 4.
    QCOMPARE(byRow.currentIndex(), 2);
    QCOMPARE(byValue.currentIndex(), 4);
}

void TestModelItemObserver::destroyedModelLeavesNothingObserved()
{
    // Not const, unlike in the other tests, because the model is destroyed below while the
    // observer lives on.
    Observed observed = followName({"A", "B", "C"}, QStringLiteral("B"));
    ModelItemObserver &observer = *observed.observer;
    QCOMPARE(observer.currentIndex(), 1);

    QSignalSpy currentSpy(&observer, &ModelItemObserver::currentIndexChanged);
    QSignalSpy itemSpy(&observer, &ModelItemObserver::itemChanged);
    QSignalSpy modelSpy(&observer, &ModelItemObserver::modelChanged);
    observed.model.reset();
    // The pointer must be cleared, or the calls further down would reach into a destroyed model.
    QCOMPARE(observer.sourceModel(), nullptr);
    QCOMPARE(observer.currentIndex(), -1);
    QCOMPARE(observer.itemIndex(), -1);
    QVERIFY(observer.item().isNull());
    // Bindings on the observer learn that the model is gone.
    QCOMPARE(currentSpy.count(), 1);
    QCOMPARE(itemSpy.count(), 1);
    QCOMPARE(modelSpy.count(), 1);

    // Setters and searches stay usable without a model: they find nothing and give -1.
    observer.setFollowValue(QStringLiteral("C"));
    QCOMPARE(observer.itemIndex(), -1);
    QCOMPARE(observer.indexByField("name", QStringLiteral("C")), -1);
    observer.setItemIndex(0);
    QCOMPARE(observer.itemIndex(), -1);
}

void TestModelItemObserver::indexByField_data()
{
    QTest::addColumn<QByteArray>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expected");
    // The test's rows are A B C B with the powers 10, 20, 30, 40, so "B" is on rows 1 and 3 and
    // the lower row is expected.
    QTest::newRow("first of two matches") << QByteArray("name") << QVariant(QStringLiteral("B")) << 1;
    QTest::newRow("number") << QByteArray("power") << QVariant(30) << 2;
    QTest::newRow("no match") << QByteArray("name") << QVariant(QStringLiteral("Z")) << -1;
    QTest::newRow("unknown role") << QByteArray("colour") << QVariant(QStringLiteral("B")) << -1;
    // Role names are matched exactly, so "Name" is as unknown as "colour".
    QTest::newRow("role name differs in case") << QByteArray("Name") << QVariant(QStringLiteral("B")) << -1;
}

void TestModelItemObserver::indexByField()
{
    QFETCH(QByteArray, role);
    QFETCH(QVariant, value);
    QFETCH(int, expected);

    ModelItemObserver observer;
    // Holds for each data row, including those that find a match once the model is set.
    QCOMPARE(observer.indexByField(role, value), -1); // no model
    const auto model = makeModel({"A", "B", "C", "B"});
    observer.setSourceModel(model.get());
    QCOMPARE(observer.indexByField(role, value), expected);
    // -1 stands for no role, so even a value the model does hold is not found.
    QCOMPARE(observer.indexByFieldId(-1, value), -1);
    // The lookup by role number has to agree with the one by name; it is compared for "power", the
    // role whose number is passed here.
    if (role == "power")
        QCOMPARE(observer.indexByFieldId(PowerRole, value), expected);
}

QTEST_GUILESS_MAIN(TestModelItemObserver)
#include "tst_modelitemobserver.moc"
