/*
 * Checks the map that modemQueueSummary builds from the queued messages and a lookup from phone to
 * station name. Each test fills a list of phone and state number pairs, passes it in with the
 * fixed lookup `names`, and compares the values found under the map's keys. The tests share no
 * state, so their order does not matter. The last test checks modemStatusText directly, whose
 * wording also appears in the lines of the summary.
 */
#include "stations/ModemQueueSummary.h"

#include <QtTest>

// The status bar's summary of the outgoing queue.
class TestModemQueueSummary : public QObject
{
    Q_OBJECT

private:
    // The lookup gives three kinds of answer, which displayNames tells apart: a name is shown in
    // quotes, an empty name drops the prefix, and nullopt falls back to the phone itself.
    static std::optional<QString> names(const QString &phone)
    {
        if (phone == QLatin1String("+79001112233"))
            return QStringLiteral("Школа");
        if (phone == QLatin1String("555"))
            return QString(); // a station without a name
        return std::nullopt;
    }

    static QVariantMap entry(const QVariantMap &summary, int i)
    {
        return summary.value(QStringLiteral("queue")).toList().at(i).toMap();
    }

private slots:
    void emptyQueue()
    {
        const QVariantMap summary = modemQueueSummary({}, names);
        QCOMPARE(summary.value(QStringLiteral("queue")).toList().size(), 0);
        QCOMPARE(summary.value(QStringLiteral("omittedCount")).toInt(), 0);
        QCOMPARE(summary.value(QStringLiteral("briefText")).toString(), QString());
        QCOMPARE(summary.value(QStringLiteral("briefState")).toInt(), 0);
        // An empty queue still yields the full set of four keys, so a reader need not test for
        // their presence.
        QCOMPARE(summary.size(), 4);
    }

    void twelveMessagesListTen()
    {
        std::vector<QueuedMessageView> queue;
        // The phones run from 1000 to 1011. The first two messages have state 3 and the other ten
        // state 0, so the brief has to come from the front of the queue.
        for (int i = 0; i < 12; ++i)
            queue.push_back({QByteArray::number(1000 + i), i < 2 ? 3 : 0});
        const QVariantMap summary = modemQueueSummary(queue, names);
        const QVariantList listed = summary.value(QStringLiteral("queue")).toList();
        QCOMPARE(listed.size(), 10);
        QCOMPARE(summary.value(QStringLiteral("omittedCount")).toInt(), 2);
        // The two left out are the last two.
        QCOMPARE(entry(summary, 9).value(QStringLiteral("text")).toString(), QStringLiteral("'1009': В очереди"));
        QCOMPARE(summary.value(QStringLiteral("briefText")).toString(),
                 QStringLiteral("'1000': Сообщение отправлено"));
        QCOMPARE(summary.value(QStringLiteral("briefState")).toInt(), 3);
    }

    void linesAndBrief_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("briefIndex");
        QTest::addColumn<int>("briefState");
        // The rows expect the brief to be the first message whose state is not 0, and the last
        // message when all are 0: states 0, 1, 0 give index 1.
        QTest::newRow("timed out, sent, queued") << QList<int>{7, 3, 0} << 0 << 7;
        QTest::newRow("all queued: the last one") << QList<int>{0, 0, 0} << 2 << 0;
        QTest::newRow("queued before sending") << QList<int>{0, 1, 0} << 1 << 1;
    }

    void linesAndBrief()
    {
        QFETCH(QList<int>, states);
        QFETCH(int, briefIndex);
        QFETCH(int, briefState);
        std::vector<QueuedMessageView> queue;
        for (int i = 0; i < states.size(); ++i)
            queue.push_back({QByteArray::number(i), states.at(i)});
        const QVariantMap summary = modemQueueSummary(queue, names);
        QCOMPARE(summary.value(QStringLiteral("briefState")).toInt(), briefState);
        // The brief is compared with the listed line, so this test does not depend on the wording.
        QCOMPARE(summary.value(QStringLiteral("briefText")).toString(),
                 entry(summary, briefIndex).value(QStringLiteral("text")).toString());
        for (int i = 0; i < states.size(); ++i)
            QCOMPARE(entry(summary, i).value(QStringLiteral("state")).toInt(), states.at(i));
    }

    void displayNames()
    {
        // The last phone is empty and unknown to `names`, so the fallback to the phone gives no
        // prefix either.
        const std::vector<QueuedMessageView> queue{{"+79001112233", 3}, {"+7000", 6}, {"555", 7}, {"", 2}};
        const QVariantMap summary = modemQueueSummary(queue, names);
        QCOMPARE(entry(summary, 0).value(QStringLiteral("text")).toString(),
                 QStringLiteral("'Школа': Сообщение отправлено"));
        QCOMPARE(entry(summary, 1).value(QStringLiteral("text")).toString(), QStringLiteral("'+7000': Получен ответ"));
        // An empty display name leaves the state text alone.
        QCOMPARE(entry(summary, 2).value(QStringLiteral("text")).toString(),
                 QStringLiteral("Превышен интервал ожидания ответа"));
        QCOMPARE(entry(summary, 3).value(QStringLiteral("text")).toString(),
                 QStringLiteral("Внутренняя ошибка модема"));
    }

    void stateTexts()
    {
        const QStringList texts{"В очереди", "Отправка сообщения", "Внутренняя ошибка модема",
                                "Сообщение отправлено", "Получена часть ответа", "Часть ответа потеряна",
                                "Получен ответ", "Превышен интервал ожидания ответа"};
        // The state number is the index into the list, so the order of the texts above matters.
        for (int state = 0; state < texts.size(); ++state)
            QCOMPARE(modemStatusText(state), texts.at(state));
    }
};

QTEST_GUILESS_MAIN(TestModemQueueSummary)
#include "tst_modemqueuesummary.moc"
