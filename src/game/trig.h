// Sine and cosine of our own, for movement: built from +, -, * and / alone,
// so every compiler and C library gives the same bits, and a run recorded by
// one build of the game walks the same way when played back by another.
#pragma once

double Sine(double radians);
double Cosine(double radians);
