.pragma library

// The phone number field of a GSM station: what it accepts and how it is written.

// An optional digit, an optional "+", then eleven digits, each with at most one blank or "-"
// on either side; after formatting, acceptable means eleven digits.
const pattern = /^\d?\+?([ -]?\d[ -]?){11}$/

// The text an edit left in the field, formatted as "+7 903 123-45-67" from its last eleven
// digits, and where the cursor goes: back to `cursor`, or to the end when the cursor stood just
// before the end. A text emptied, or edited with the cursor at its very start, gets no "+".
function format(text, cursor) {
    const digits = text.replace(/\D/g, "").slice(-11)
    let result = text !== "" && cursor !== 0 ? "+" : ""
    const sizes = [1, 3, 3, 2, 2]
    const separators = ["", " ", " ", "-", "-"]
    let start = 0
    for (let i = 0; i < sizes.length && start < digits.length; ++i) {
        result += separators[i] + digits.substr(start, sizes[i])
        start += sizes[i]
    }
    const newCursor = cursor === result.length - 1 ? result.length : Math.min(cursor, result.length)
    return { "text": result, "cursor": newCursor }
}
