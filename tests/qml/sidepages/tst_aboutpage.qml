import QtQuick
import QtQuick.Controls as QC2
import QtTest
import PageTest
import "qrc:/" as Main

// The about page: its title band, the three texts read from the resources and the divider.
PageTestCase {
    name: "AboutPage"

    Component {
        id: shellWindow

        ShellWindow {
        }
    }

    Component {
        id: aboutPage

        Main.AboutPage {
        }
    }

    function showPage(width) {
        const window = createWindow(shellWindow, { "width": width === undefined ? 1000 : width })
        window.pageStack.push(aboutPage, {}, QC2.StackView.Immediate)
        waitForFrame(window.contentItem)
        return window
    }

    function test_titles() {
        const window = showPage()
        compare(Qt.application.version, "1.10.1")
        compare(find(window, "aboutVersion").text, "Версия 1.10.1")
        compare(find(window, "aboutTitle").text, "ПИРУН")
        compare(find(window, "aboutProductName").text, "Dravin Skelvar")
        compare(window.pageStack.currentItem.title, "О программе")
    }

    // A narrow window shrinks the lines to fit, down to their smallest sizes.
    function test_narrowWindowShrinksTitles() {
        const window = showPage(240)
        const line = find(window, "aboutProductName")
        verify(line.implicitWidth > line.width, "the name needs shrinking at this width")
        tryVerify(() => line.contentWidth <= line.width + 1, 5000)
        verify(!line.truncated)
        compare(line.minimumPixelSize, 20)
    }

    function test_texts() {
        const window = showPage()
        const changelog = find(window, "changelogText")
        const license = find(window, "licenseText")
        const thirdParty = find(window, "thirdPartyText")
        tryVerify(() => changelog.text !== "" && license.text !== "" && thirdParty.text !== "", 10000)
        verify(changelog.text.startsWith("Версия 1.10.1\n- "), changelog.text.substring(0, 40))
        verify(license.text.indexOf("GNU GENERAL PUBLIC LICENSE") > 0)
        verify(license.text.indexOf("Version 3, 29 June 2007") > 0)
        const lines = thirdParty.text.trim().split("\n")
        const components = {}
        for (const line of lines.slice(1)) {
            const match = /^- (.+): (.+)$/.exec(line)
            verify(match !== null, line)
            components[match[1]] = match[2]
        }
        const expected = [["Qt", "GPL v3"], ["SQLite", "public domain"], ["Boost", "Boost Software License 1.0"],
                          ["libxlsxwriter", "BSD"], ["OpenSSL", "Apache License 2.0"], ["zlib", "zlib License"],
                          ["Roboto", "Apache License 2.0"], ["Material Icons", "Apache License 2.0"]]
        for (const [name, licence] of expected) {
            const key = Object.keys(components).find(k => k.indexOf(name) >= 0)
            verify(key !== undefined, name + " is listed")
            verify(components[key].indexOf(licence) >= 0, name + ": " + components[key])
        }
        for (const absent of ["Fluid", "SunSet", "QXlsx"])
            verify(thirdParty.text.indexOf(absent) < 0, absent + " is not shipped")
    }

    function test_tabsAndDivider() {
        const window = showPage()
        const tabs = find(window, "aboutTabs")
        const pager = find(window, "aboutPager")
        const divider = find(window, "aboutTextDivider")
        const license = find(window, "licenseText")
        compare(tabs.count, 3)
        verify(!pager.interactive)
        tryVerify(() => license.contentHeight > license.height, 10000)

        mouseClick(find(window, "licenseTab"))
        tryCompare(pager, "currentIndex", 1)
        verify(!divider.visible)
        license.contentY = 500
        tryCompare(divider, "visible", true)

        mouseClick(find(window, "changelogTab"))
        tryCompare(pager, "currentIndex", 0)
        tryCompare(divider, "visible", false)
        mouseClick(find(window, "licenseTab"))
        tryCompare(pager, "currentIndex", 1)
        compare(license.contentY, 500, "a text is shown from where it was left")
        verify(divider.visible)
    }
}
