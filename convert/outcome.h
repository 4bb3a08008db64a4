#pragma once

namespace convert {

// How a direction's own work ended. Only Completed keeps the output: the frame
// then renames the finished temporary file over the output name.
enum class Outcome {
    Completed,  // ran to its end (cells may have been logged)
    Rejected,   // the input is not a file of the expected kind ("Not a valid ...")
    NoMemory,   // "Not enough memory for conversion"
    Fatal,      // a fixed table limit was passed ("Overflow in ...")
};

}  // namespace convert
