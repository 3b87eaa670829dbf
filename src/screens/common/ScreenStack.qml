import QtQuick
import QtQuick.Controls
import Tovira

// The stack of screens. Only the navigator moves it; it builds the views and deletes them too, once
// the stack says its transition is over.
StackView {
    id: stack

    required property QuickNavigator navigator

    Component.onCompleted: navigator.useStack(stack)
    onBusyChanged: navigator.setStackBusy(busy)

    Connections {
        target: stack.navigator

        function onPushRequested(view) {
            stack.push(view);
        }

        function onReplaceTopRequested(view) {
            stack.replace(stack.currentItem, view);
        }

        // A null target replaces every screen on the stack.
        function onReplaceAllRequested(view) {
            stack.replace(null, view);
        }

        function onPopRequested() {
            stack.pop();
        }
    }
}
