import QtQuick
import QtQuick.Controls

// The stack of screens. Only the navigator moves it; it builds the views and deletes them too.
StackView {
    id: stack

    function pushView(view) {
        stack.push(view);
    }

    function replaceTop(view) {
        stack.replace(stack.currentItem, view);
    }

    // A null target replaces every screen on the stack.
    function replaceAll(view) {
        stack.replace(null, view);
    }

    function popTop() {
        stack.pop();
    }
}
