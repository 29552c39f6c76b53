#pragma once
// The tests' way into an Insect: they set up flight states and quads that a flight reaches only
// after many frames.
#include "insects/insect.h"

class InsectProbe {
public:
    static FlightState& flight(Insect& insect) { return insect.flight_; }
    static Quad& body(Insect& insect) { return insect.body_; }
    static Quad& wing1(Insect& insect) { return insect.wing1_; }
    static Quad& wing2(Insect& insect) { return insect.wing2_; }
};
