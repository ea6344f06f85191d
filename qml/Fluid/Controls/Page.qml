import QtQuick
import QtQuick.Controls as QC2

// A page of the window's page stack. Its app bar (`appBar`: title, `leftAction`, `actions`)
// is shown in the window's header while the page is current; `header` lies below that bar.
// `canGoBack` holds while a page lies beneath it; `pop()` and the Back key return to it.
QC2.Page {
    id: page

    property list<QtObject> actions
    property Action leftAction: null
    readonly property alias appBar: pageAppBar
    readonly property bool canGoBack: QC2.StackView.view !== null && QC2.StackView.index > 0

    // Pops this page off its stack; false when there is nothing to go back to.
    function pop() {
        if (!canGoBack)
            return false
        const stack = QC2.StackView.view
        if (stack.currentItem === page)
            stack.pop()
        else
            stack.pop(stack.get(QC2.StackView.index - 1))
        return true
    }

    Keys.onBackPressed: event => { event.accepted = page.pop() }

    AppBar {
        id: pageAppBar
        page: page
        title: page.title
        leftAction: page.leftAction
        actions: page.actions
    }
}
