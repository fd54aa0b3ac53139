/*
 * Publishes the probe element's and probe set's properties for the style reader and writer. The
 * order given is the order WriteProps writes them in.
 */
#include "tests/dockstyles/StyleTestKit.h"

namespace kestrane::styletest {

using E = TQZTProbeElem;

// The states Normal and Hot and the margins Content have getters only. TextColor and BackColor map
// to colour slots 0 and 1 and are typed as TColor, so they are read and written as colours.
KESTRANE_PUBLISH(TQZTProbeElem, Prop(u"Normal", [](E* e) { return e->GetState(0); }),
                 Prop(u"Content", [](E* e) { return e->GetMargins(0); }), Prop(u"Flag", &E::Flag, &E::SetFlag),
                 Prop(u"Size", &E::Size, &E::SetSize),
                 Prop(
                     u"TextColor", [](E* e) { return e->GetColor(0); }, [](E* e, TColor v) { e->SetColor(0, v); })
                     .Type(TypeInfoTColor()),
                 Prop(
                     u"BackColor", [](E* e) { return e->GetColor(1); }, [](E* e, TColor v) { e->SetColor(1, v); })
                     .Type(TypeInfoTColor()),
                 Prop(u"Ratio", &E::Ratio, &E::SetRatio), Prop(u"Caption", &E::Caption, &E::SetCaption),
                 Prop(u"Side", &E::Side, &E::SetSide), Prop(u"Hot", [](E* e) { return e->GetState(1); }))

KESTRANE_PUBLISH(TQZTProbeSet, Prop(u"Probe", &TQZTProbeSet::Probe, &TQZTProbeSet::SetProbe))

}  // namespace kestrane::styletest
