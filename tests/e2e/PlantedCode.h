#pragma once
// The record that the planted programs (PlantedLibrary.cpp, PlantedProgram.cpp) keep: each time
// one is loaded or started it appends a line to a file beside itself, named after its own file
// with this suffix ("RICHED32.DLL.runs"), so that a scenario can count how often code that a
// user's downloads folder held was run.

constexpr char PlantedRunsSuffix[] = ".runs";
