#pragma once

// Registers the seven region kinds with the kind registry, so that the
// program's record reader and the main window can make regions by kind. Called
// once at start, before a project is read; calling it again changes nothing.
void RegisterRegionKinds();
