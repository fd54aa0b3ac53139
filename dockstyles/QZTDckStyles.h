#pragma once
// The dock style engine in one include, for code outside this folder. Files
// inside the folder include the unit they need, never this one.
//
// The units, bottom up (each includes only units listed above it):
//   QZTDckBase        the engine's exception, a small reference list
//   QZTDckColors      colour values and expressions, colour arithmetic
//   QZTDckBuffers     pixel buffers, their canvas, the bitmap cache, buffered painting
//   QZTDckValues      style objects and their XML form: margins, regions
//   QZTDckStates      element states and their layers
//   QZTDckStyleModel  elements, element sets, style sources, styles, the registry
//   QZTDckStyleElems  the docking framework's elements and element set

#include "dockstyles/QZTDckBase.h"
#include "dockstyles/QZTDckBuffers.h"
#include "dockstyles/QZTDckColors.h"
#include "dockstyles/QZTDckStates.h"
#include "dockstyles/QZTDckStyleElems.h"
#include "dockstyles/QZTDckStyleModel.h"
#include "dockstyles/QZTDckValues.h"
