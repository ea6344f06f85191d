import QtQuick
import QtTest
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// The adapter's visible actions over a, b, c and d as their visibility changes.
Item {
    id: root

    Component {
        id: adapterComponent

        EM.ActionsVisibilityAdapter {
            FLC.Action { objectName: "a"; text: "a" }
            FLC.Action { objectName: "b"; text: "b" }
            FLC.Action { objectName: "c"; text: "c" }
            FLC.Action { objectName: "d"; text: "d" }
        }
    }

    Component {
        id: partlyHiddenComponent

        EM.ActionsVisibilityAdapter {
            FLC.Action { objectName: "a" }
            FLC.Action { objectName: "b"; visible: false }
            FLC.Action { objectName: "c" }
        }
    }

    TestCase {
        name: "ActionsVisibilityAdapter"

        function names(list) {
            const result = []
            for (let i = 0; i < list.length; ++i)
                result.push(list[i].objectName)
            return result
        }

        function action(adapter, name) {
            for (let i = 0; i < adapter.actions.length; ++i) {
                if (adapter.actions[i].objectName === name)
                    return adapter.actions[i]
            }
            return null
        }

        // `steps` are applied in order, each "-x" hiding and "+x" showing action x.
        function test_visibleActions_data() {
            return [
                { tag: "all visible", steps: [], visible: ["a", "b", "c", "d"] },
                { tag: "a and c hidden", steps: ["-a", "-c"], visible: ["b", "d"] },
                { tag: "a and c shown again", steps: ["-a", "-c", "+c", "+a"], visible: ["a", "b", "c", "d"] },
                { tag: "all hidden", steps: ["-a", "-b", "-c", "-d"], visible: [] },
                { tag: "the last one back alone", steps: ["-a", "-b", "-c", "-d", "+d"], visible: ["d"] }
            ]
        }

        function test_visibleActions(data) {
            const adapter = createTemporaryObject(adapterComponent, root)
            for (const step of data.steps)
                action(adapter, step.substring(1)).visible = step[0] === "+"
            compare(names(adapter.visibleActions), data.visible)
            for (let i = 0; i < adapter.visibleActions.length; ++i)
                verify(adapter.visibleActions[i] === action(adapter, data.visible[i]))
        }

        function test_hiddenAtCompletion() {
            const adapter = createTemporaryObject(partlyHiddenComponent, root)
            compare(names(adapter.visibleActions), ["a", "c"])
            action(adapter, "b").visible = true
            compare(names(adapter.visibleActions), ["a", "b", "c"])
        }
    }
}
