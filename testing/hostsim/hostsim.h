#pragma once
// Test peer for the host line: a simulated modem and processor host on the far side of a
// pseudo-terminal pair.
//
//   zov::hostsim::HostScript host;
//   host.Send(kEnq).ExpectFrame().Answer("APPROVED").Send(kEot).ExpectControl(kEot);
//   zov::hostsim::ModemScript modem;
//   modem.OnDial("5551234", DialOutcome::Connect("2400"), host);
//   zov::hostsim::Simulator sim;
//   sim.StartModem(modem);
//   ... the program under test opens sim.slave_path() and dials 5551234 ...
//   sim.WaitHostsEnded(1);
//   sim.failure(), sim.results(0)[1].data (the request), sim.log().Render()
#include "hostsim/checks.h"
#include "hostsim/control.h"
#include "hostsim/frames.h"
#include "hostsim/host_script.h"
#include "hostsim/log.h"
#include "hostsim/modem.h"
#include "hostsim/pty_pair.h"
#include "hostsim/simulator.h"
