// The program's entry, all that a host calls of the program: each build's start-up, from its
// checks to the end.
#pragma once

void velmorin();
