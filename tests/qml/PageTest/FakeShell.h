#pragma once

#include "CallLog.h"

#include <QDateTime>
#include <QJSValue>
#include <QObject>
#include <QVariant>

// The main window's shared objects, as a page created alone reaches them: by the same names
// (`nav`, `snackbar`, `refreshMenu`, `leftSidebar`, `showError`, `dateDialog`, `pageStack`),
// each recording what it is asked in `log`.

// nav: show(link, properties) is recorded with both arguments; a link of the window becomes
// `currentLink` and the call returns `page` (null unless a test sets it); any other link gives
// the navigator's warning and null.
class FakeNavigator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)
    Q_PROPERTY(QString currentLink MEMBER m_currentLink NOTIFY currentLinkChanged)
    Q_PROPERTY(QObject *page MEMBER m_page NOTIFY pageChanged)

public:
    using QObject::QObject;

    CallLog *log() { return &m_log; }
    void reset();

    Q_INVOKABLE QObject *show(const QString &link, const QJSValue &properties = QJSValue());
    Q_INVOKABLE void clear();

signals:
    void currentLinkChanged();
    void pageChanged();

private:
    CallLog m_log;
    QString m_currentLink;
    QObject *m_page = nullptr;
};

// snackbar: open(text, timeout, buttonText, callback, yOffset) is recorded as "open" with the
// text, timeout, button text and offset; `texts` lists the texts opened so far.
class FakeSnackbar : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)
    Q_PROPERTY(QStringList texts MEMBER m_texts NOTIFY textsChanged)

public:
    using QObject::QObject;

    CallLog *log() { return &m_log; }
    void reset();

    Q_INVOKABLE void open(const QString &text, int timeout = 4000, const QString &buttonText = QString(),
                          const QJSValue &callback = QJSValue(), int yOffset = 16);
    // Calls the button callback of the last message, as a click on its button would.
    Q_INVOKABLE void clickButton();

signals:
    void textsChanged();

private:
    CallLog m_log;
    QStringList m_texts;
    QJSValue m_lastCallback;
};

// refreshMenu: `phones` and open(), recorded with the phones it was opened for.
class FakeRefreshMenu : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)
    Q_PROPERTY(QVariant phones MEMBER m_phones NOTIFY phonesChanged)

public:
    using QObject::QObject;

    CallLog *log() { return &m_log; }
    void reset();

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

signals:
    void phonesChanged();

private:
    CallLog m_log;
    QVariant m_phones = QVariantList();
};

// leftSidebar: `mobileAspect` (a test sets it for a narrow window), `profilesExpanded`, open()
// and close(); `opened` tells whether it was opened and not closed since.
class FakeDrawer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)
    Q_PROPERTY(bool mobileAspect MEMBER m_mobileAspect NOTIFY mobileAspectChanged)
    Q_PROPERTY(bool profilesExpanded MEMBER m_profilesExpanded NOTIFY profilesExpandedChanged)
    Q_PROPERTY(bool opened MEMBER m_opened NOTIFY openedChanged)

public:
    explicit FakeDrawer(QObject *parent = nullptr);

    CallLog *log() { return &m_log; }
    void reset();

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

signals:
    void mobileAspectChanged();
    void profilesExpandedChanged();
    void openedChanged();

private:
    CallLog m_log;
    bool m_mobileAspect = false;
    bool m_profilesExpanded = false;
    bool m_opened = false;
};

// errorDialog: what showError(title, text, buttonText) opened, recorded as "showError" with the
// button text as the window gives it ("Ок" when missing or empty).
class FakeErrorDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)
    Q_PROPERTY(QString title MEMBER m_title NOTIFY shown)
    Q_PROPERTY(QString label MEMBER m_label NOTIFY shown)
    Q_PROPERTY(QString buttonText MEMBER m_buttonText NOTIFY shown)

public:
    using QObject::QObject;

    CallLog *log() { return &m_log; }
    void reset();

    Q_INVOKABLE void show(const QString &title, const QString &text, const QString &buttonText);

signals:
    void shown();

private:
    CallLog m_log;
    QString m_title;
    QString m_label;
    QString m_buttonText;
};

// dateDialog: getDate(date, callback) is recorded; accept(date) answers the last request as the
// operator's choice would.
class FakeDateDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CallLog *log READ log CONSTANT)
    Q_PROPERTY(QDateTime selectedDate MEMBER m_selectedDate NOTIFY selectedDateChanged)

public:
    using QObject::QObject;

    CallLog *log() { return &m_log; }
    void reset();

    Q_INVOKABLE void getDate(const QDateTime &date, const QJSValue &callback);
    Q_INVOKABLE void accept(const QDateTime &date);

signals:
    void selectedDateChanged();

private:
    CallLog m_log;
    QDateTime m_selectedDate;
    QJSValue m_callback;
};

// pageStack: the depth of the window's page stack, as the drawer and pages read it.
class FakePageStack : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int depth MEMBER m_depth NOTIFY depthChanged)

public:
    using QObject::QObject;
    void reset() { setProperty("depth", 1); }

signals:
    void depthChanged();

private:
    int m_depth = 1;
};
