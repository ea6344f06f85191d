.pragma library

// How a line's state reads on the tiles and the status row: its colour and dimming level, and
// the number form of the power figures.

// StationEnums.State and StationEnums.PowerControl values.
const Off = 0
const On = 1
const Power50 = 2
const Power60 = 3
const Power70 = 4
const Power80 = 5
const Power90 = 6
const Power0 = 7
const ControlNone = 0

// The dimming level of a state in percent; unknown states count as off.
function levelOf(state) {
    switch (state) {
    case On: return 100
    case Power50: return 50
    case Power60: return 60
    case Power70: return 70
    case Power80: return 80
    case Power90: return 90
    default: return 0
    }
}

// The colour of a line in `state` under `powerControl`. `palette` gives `none` (no such line),
// `off`, `on`, `zero` (dimmed to 0 %) and `brightness(level)` for the dimming levels. Relay
// lines are on at any state above 0.
function colorOf(state, powerControl, palette) {
    if (state === undefined || state === null)
        return palette.none
    if (powerControl === ControlNone)
        return state > 0 ? palette.on : palette.off
    switch (state) {
    case On:
        return palette.on
    case Power0:
        return palette.zero
    case Power50:
    case Power60:
    case Power70:
    case Power80:
    case Power90:
        return palette.brightness(levelOf(state))
    default:
        return palette.off
    }
}

// `value` as a double argument of a Qt string reads: general format, 6 significant digits,
// trailing zeros dropped, exponent form below 1e-4 and from 1e6 on ("1.23457e+06").
function formatNumber(value) {
    const number = Number(value)
    if (isNaN(number))
        return "nan"
    if (!isFinite(number))
        return number > 0 ? "inf" : "-inf"
    if (number === 0)
        return "0"
    const parts = number.toExponential(5).split("e")
    const exponent = Number(parts[1])
    if (exponent < -4 || exponent >= 6) {
        const digits = String(Math.abs(exponent)).padStart(2, "0")
        return stripZeros(parts[0]) + "e" + (exponent < 0 ? "-" : "+") + digits
    }
    return stripZeros(number.toPrecision(6))
}

function stripZeros(text) {
    if (text.indexOf(".") < 0)
        return text
    return text.replace(/0+$/, "").replace(/\.$/, "")
}

// The sum of the phase powers "p1", "p2" and "p3" of `electricalData`; NaN when one is missing.
function powerSum(electricalData) {
    if (!electricalData)
        return NaN
    return Number(electricalData.p1) + Number(electricalData.p2) + Number(electricalData.p3)
}
