// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a screen reader hears of the labels that carry a value or act as a link. A time or
// total ("lblEconomizedTime", "lblWastedTime", "lblStartTime", "lblEndTime") reads as its
// caption with its value, "Economized time: 01:02:05", so that Tab to it tells both; the
// product link ("Label1") reads as a link that Press opens. Install before those labels are
// made: an interface once made for an object stays.
void installReaderLabels();
