/*
 * Lets a test watch what a page asks of the window: page calls are written to the object's own
 * log, and their outcome is kept in properties that bindings can read. Most state is written
 * through setProperty, because these are MEMBER properties and assigning the field directly emits
 * no change signal. Callbacks handed over by a page are kept until the test plays the user with
 * clickButton or accept. Each reset here clears the log last, which removes entries the reset
 * itself caused.
 */
#include "FakeShell.h"

#include <QQmlEngine>

namespace {

// A link missing from this list makes show warn and return null, so a new page's link has to be
// added here.
const QStringList &windowLinks()
{
    static const QStringList links{QStringLiteral("stations"), QStringLiteral("map"),
                                   QStringLiteral("log"),      QStringLiteral("settings"),
                                   QStringLiteral("about"),    QStringLiteral("profiles"),
                                   QStringLiteral("station"),  QStringLiteral("station_map"),
                                   QStringLiteral("mass_schedule"), QStringLiteral("mass_operations")};
    return links;
}

} // namespace

void FakeNavigator::reset()
{
    setProperty("currentLink", QString());
    setProperty("page", QVariant::fromValue<QObject *>(nullptr));
    m_log.clear();
}

QObject *FakeNavigator::show(const QString &link, const QJSValue &properties)
{
    // Recorded before the link is checked, so refused links appear in the log too.
    m_log.record(QStringLiteral("show"), {link, QVariant::fromValue(properties)});
    if (!windowLinks().contains(link)) {
        qWarning().noquote() << QStringLiteral("Could not find NAV PAGE '%1'").arg(link);
        return nullptr;
    }
    setProperty("currentLink", link);
    // A parentless object returned from an invokable would pass to the script engine, whose
    // garbage collector could then delete the page.
    if (m_page)
        QQmlEngine::setObjectOwnership(m_page, QQmlEngine::CppOwnership);
    return m_page;
}

void FakeNavigator::clear()
{
    m_log.record(QStringLiteral("clear"));
    // `page` stays set, so a later show still returns it.
    setProperty("currentLink", QString());
}

void FakeSnackbar::reset()
{
    setProperty("texts", QStringList());
    m_lastCallback = QJSValue();
    m_log.clear();
}

void FakeSnackbar::open(const QString &text, int timeout, const QString &buttonText, const QJSValue &callback,
                        int yOffset)
{
    m_log.record(QStringLiteral("open"), {text, timeout, buttonText, yOffset});
    // A message without a callback replaces the earlier one, after which clickButton does nothing.
    m_lastCallback = callback;
    // A new list is written through the property, since appending to m_texts in place would not
    // emit textsChanged.
    setProperty("texts", m_texts + QStringList{text});
}

void FakeSnackbar::clickButton()
{
    if (m_lastCallback.isCallable())
        m_lastCallback.call();
}

void FakeRefreshMenu::reset()
{
    setProperty("phones", QVariantList());
    m_log.clear();
}

void FakeRefreshMenu::open()
{
    m_log.record(QStringLiteral("open"), {m_phones});
}

void FakeRefreshMenu::close()
{
    m_log.record(QStringLiteral("close"));
}

FakeDrawer::FakeDrawer(QObject *parent)
    : QObject(parent)
{
    // Pages assign this property directly, so its change signal is recorded; writing the same
    // value again adds no entry.
    connect(this, &FakeDrawer::profilesExpandedChanged, this,
            [this] { m_log.record(QStringLiteral("profilesExpanded"), {m_profilesExpanded}); });
}

void FakeDrawer::reset()
{
    setProperty("mobileAspect", false);
    setProperty("profilesExpanded", false);
    setProperty("opened", false);
    m_log.clear();
}

void FakeDrawer::open()
{
    m_log.record(QStringLiteral("open"));
    setProperty("opened", true);
}

void FakeDrawer::close()
{
    m_log.record(QStringLiteral("close"));
    setProperty("opened", false);
}

void FakeErrorDialog::reset()
{
    m_title.clear();
    m_label.clear();
    m_buttonText.clear();
    emit shown();
    m_log.clear();
}

void FakeErrorDialog::show(const QString &title, const QString &text, const QString &buttonText)
{
    // Set directly, so that the shared `shown` signal goes out once, when all three values are in
    // place.
    m_title = title;
    m_label = text;
    m_buttonText = buttonText.isEmpty() ? QStringLiteral("Ок") : buttonText;
    m_log.record(QStringLiteral("showError"), {m_title, m_label, m_buttonText});
    emit shown();
}

void FakeDateDialog::reset()
{
    setProperty("selectedDate", QDateTime());
    m_callback = QJSValue();
    m_log.clear();
}

void FakeDateDialog::getDate(const QDateTime &date, const QJSValue &callback)
{
    m_log.record(QStringLiteral("getDate"), {date});
    m_callback = callback;
}

void FakeDateDialog::accept(const QDateTime &date)
{
    // Set before the callback runs, so a callback reading selectedDate sees the new choice.
    setProperty("selectedDate", date);
    if (m_callback.isCallable()) {
        // Without an engine for this object the callback still runs, with undefined as its
        // argument.
        QJSEngine *engine = qjsEngine(this);
        m_callback.call({engine ? engine->toScriptValue(date) : QJSValue()});
    }
}
