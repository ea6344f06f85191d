import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM
import roboto_fonts 1.0

// The EnhancedMaterial navigation parts: a tool bar holding only the adapter's visible actions;
// one navigator of four pages, built four times and driven to each page; a swipe-like view of
// three panels at each panel and once in the middle of a slide; fixed and free tab bars with
// close buttons.
FLC.ApplicationWindow {
    id: window
    visible: true
    title: "EnhancedMaterial: навигация"
    font.family: "Roboto"
    Material.accent: galleryDark ? Material.Green : Material.Blue
    Material.primary: galleryDark ? Material.color(Material.Grey, Material.Shade900)
                                  : Material.color(Material.Grey, Material.Shade200)
    Material.background: galleryDark ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)
    appBar.animated: false

    RobotoFontLoader {}

    // The search action hides itself while searching, and deleting is not offered here.
    EM.ActionsVisibilityAdapter {
        id: adapter
        FLC.Action { icon.name: "action/search"; text: "Поиск"; checkable: true; checked: true; visible: !checked }
        FLC.Action { icon.name: "navigation/refresh"; text: "Обновить" }
        FLC.Action { icon.name: "action/delete"; text: "Удалить"; visible: false }
        FLC.Action { icon.name: "content/save"; text: "Экспорт" }
        FLC.Action { icon.name: "action/settings"; text: "Настройки" }
    }

    component SectionTitle: QC2.Label {
        font.pixelSize: 16
        font.weight: Font.Medium
        Layout.topMargin: 4
    }

    // A page of the navigator: a coloured header naming it and a few rows.
    component DemoPage: Rectangle {
        id: demoPage
        property string title
        property string subtitle
        property color tint
        property var rows: []
        color: Qt.tint(window.Material.background, Qt.rgba(tint.r, tint.g, tint.b, 0.12))

        Rectangle {
            id: pageHeader
            width: parent.width
            height: 40
            color: demoPage.tint
            QC2.Label {
                anchors.fill: parent
                anchors.leftMargin: 12
                verticalAlignment: Text.AlignVCenter
                text: demoPage.title
                color: "white"
                font.pixelSize: 15
                font.weight: Font.Medium
            }
        }
        Column {
            anchors.top: pageHeader.bottom
            anchors.topMargin: 8
            x: 12
            width: parent.width - 24
            spacing: 4
            QC2.Label { text: demoPage.subtitle; opacity: 0.7; width: parent.width; elide: Text.ElideRight }
            Repeater {
                model: demoPage.rows
                QC2.Label { required property string modelData; text: "• " + modelData }
            }
        }
    }

    // One navigator over its own stack; `steps` are shown one after the other at start.
    component NavigatorDemo: ColumnLayout {
        id: demo
        property var steps: []
        spacing: 4
        Layout.preferredWidth: 290

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 170

            QC2.StackView {
                id: stack
                anchors.fill: parent
                clip: true
            }
            Rectangle {
                anchors.fill: parent
                z: 1
                color: "transparent"
                border.color: window.Material.dividerColor
            }

            EM.StackNavigator {
                id: nav
                stackView: stack
                initial: "stations"
                disableTransitions: true

                EM.StackItem {
                    link: "stations"
                    DemoPage {
                        title: "Шкафы управления"; subtitle: "Уровень 1, в кэше"; tint: "#1E88E5"
                        rows: ["Шкаф 1, ул. Ленина", "Шкаф 2, пл. Мира", "Шкаф 3, пр. Победы"]
                    }
                }
                EM.StackItem {
                    link: "log"
                    DemoPage {
                        title: "Журнал"; subtitle: "Уровень 1, в кэше"; tint: "#8E24AA"
                        rows: ["12:30 Шкаф 1: включено", "12:31 Шкаф 2: нет ответа"]
                    }
                }
                EM.StackItem {
                    link: "station"
                    level: 2
                    DemoPage {
                        property var object: null
                        title: "Шкаф " + (object ? object.name : "—"); subtitle: "Уровень 2, в кэше"; tint: "#43A047"
                        rows: ["Линия 1: вкл", "Линия 2: 70 %", "Линия 3: выкл"]
                    }
                }
                EM.StackItem {
                    link: "station_map"
                    level: 3
                    preload: false
                    DemoPage {
                        title: "Расположение шкафа"; subtitle: "Уровень 3, без кэша"; tint: "#F4511E"
                        rows: ["55.7558, 37.6173"]
                    }
                }

                Component.onCompleted: {
                    for (const step of demo.steps)
                        show(step, step === "station" ? { object: { name: "2" } } : undefined)
                }
            }
        }

        QC2.Label {
            text: "Стек: " + stackLinks() + "\ncurrentLink: " + nav.currentLink + ", глубина " + stack.depth
            opacity: 0.8
            font.pixelSize: 12
            function stackLinks() {
                const links = []
                for (let i = 0; i < stack.depth; ++i)
                    links.push(stack.get(i, QC2.StackView.DontLoad).objectName)
                return links.join(" › ")
            }
        }
    }

    // A panel of the swipe-like view; the first one leaves a note for the others.
    component Panel: Rectangle {
        id: panel
        property string title
        property color tint
        property var rows: []
        color: Qt.tint(window.Material.background, Qt.rgba(tint.r, tint.g, tint.b, 0.15))
        border.color: tint

        Column {
            x: 12
            y: 10
            spacing: 4
            QC2.Label { text: panel.title; font.pixelSize: 15; font.weight: Font.Medium; color: panel.tint }
            Repeater {
                model: panel.rows
                QC2.Label { required property string modelData; text: modelData }
            }
        }
    }

    component SwipeDemo: ColumnLayout {
        id: swipeDemo
        property int index: 0
        property int duration: 200
        property string caption
        spacing: 4
        Layout.preferredWidth: 290

        EM.SwipelikeView {
            id: swipe
            clip: true
            animationDuration: swipeDemo.duration
            customProperties: ({ station: "Шкаф 2" })
            Layout.fillWidth: true
            Layout.preferredHeight: 130

            Component {
                Panel {
                    title: "Шкафы"; tint: "#1E88E5"
                    rows: ["Шкаф 1", "Шкаф 2  ← выбран", "Шкаф 3"]
                }
            }
            Component {
                Panel {
                    title: "Светильники: " + swipelike.station; tint: "#43A047"
                    rows: ["Опора 1, 2 светильника", "Опора 2, 1 светильник"]
                }
            }
            Component {
                Panel {
                    title: "Линии: " + swipelike.station; tint: "#F4511E"
                    rows: ["Линия 1, 420 м", "Линия 2, 180 м"]
                }
            }

        }

        QC2.Label { text: swipeDemo.caption; opacity: 0.8; font.pixelSize: 12 }

        // Set once the view shows its first panel, so that the view slides to it.
        Timer {
            running: true
            interval: 100
            onTriggered: swipe.currentIndex = swipeDemo.index
        }
    }

    initialPage: FLC.Page {
        title: "Навигация"
        leftAction: FLC.Action { icon.name: "navigation/menu"; text: "Меню" }
        actions: adapter.visibleActions

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 6

            SectionTitle {
                text: "Панель действий: видимые действия адаптера (" + adapter.visibleActions.length + " из "
                      + adapter.actions.length + "; «Поиск» и «Удалить» скрыты)"
            }

            SectionTitle { text: "Навигатор: четыре страницы" }
            RowLayout {
                spacing: 16
                NavigatorDemo { steps: [] }
                NavigatorDemo { steps: ["station"] }
                NavigatorDemo { steps: ["station", "station_map"] }
                NavigatorDemo { steps: ["station", "station_map", "log"] }
            }

            SectionTitle { text: "Сменяемые панели" }
            RowLayout {
                spacing: 16
                SwipeDemo { index: 0; caption: "currentIndex 0" }
                SwipeDemo { index: 1; caption: "0 → 1" }
                SwipeDemo { index: 2; caption: "0 → 2" }
                SwipeDemo { index: 1; duration: 2800; caption: "0 → 1, в середине сдвига" }
            }

            SectionTitle { text: "Вкладки" }
            GridLayout {
                columns: 2
                columnSpacing: 24
                rowSpacing: 4

                QC2.Label { text: "Фиксированные, с закрытием"; opacity: 0.8; font.pixelSize: 12 }
                QC2.Label { text: "Свободные, с закрытием у двух"; opacity: 0.8; font.pixelSize: 12 }

                EM.TabBar {
                    id: fixedBar
                    fixed: true
                    currentIndex: 1
                    Layout.preferredWidth: 520
                    onRemovePressed: index => removeItem(itemAt(index))
                    EM.TabButton { text: "Шкаф 1"; canRemove: true }
                    EM.TabButton { text: "Шкаф 2"; canRemove: true }
                    EM.TabButton { text: "Шкаф 3, очень длинное имя"; canRemove: true }
                }
                EM.TabBar {
                    currentIndex: 0
                    Layout.preferredWidth: 640
                    onRemovePressed: index => removeItem(itemAt(index))
                    EM.TabButton { text: "Состояние"; icon.source: FLCore.Utils.iconUrl("action/info") }
                    EM.TabButton { text: "Расписание"; canRemove: true }
                    EM.TabButton { text: "Статистика"; canRemove: true }
                    EM.TabButton { text: "Журнал" }
                }

                QC2.Label { text: "Фиксированные, без закрытия"; opacity: 0.8; font.pixelSize: 12 }
                QC2.Label { text: "На цветном фоне (цвет текста от панели)"; opacity: 0.8; font.pixelSize: 12 }

                EM.TabBar {
                    fixed: true
                    Layout.preferredWidth: 520
                    EM.TabButton { text: "История версий" }
                    EM.TabButton { text: "Лицензия" }
                    EM.TabButton { text: "Лицензии третьих сторон" }
                }
                Rectangle {
                    color: Material.color(Material.Indigo, Material.Shade500)
                    Layout.preferredWidth: 640
                    Layout.preferredHeight: 48
                    EM.TabBar {
                        anchors.fill: parent
                        fixed: true
                        Material.foreground: "white"
                        Material.accent: "white"
                        EM.TabButton { text: "Карта"; canRemove: true }
                        EM.TabButton { text: "Список"; canRemove: true }
                    }
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
