// Random waits of the ward's wandering characters, drawn from the seeded
// 15-bit generator: least + r / 32766 × span seconds for r from 0 to 32767.
#pragma once

float WardRandomSeconds(float span, float least);
