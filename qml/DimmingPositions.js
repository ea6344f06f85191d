.pragma library

// The eight dimming positions, darkest first, and the line state (StationEnums.State) each
// stands for: Off, Power0, Power50 … Power90, On. State values are not in brightness order.
var states = [0, 7, 2, 3, 4, 5, 6, 1]

// The state of a position; a position outside 0..7 is Off.
function indexToState(position) {
    return position >= 0 && position < states.length ? states[position] : 0
}

// The position of a state; a value outside the table is position 0 ("off").
function stateToIndex(state) {
    var position = states.indexOf(Number(state))
    return position < 0 ? 0 : position
}
