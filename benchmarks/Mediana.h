// The median of a benchmark's timings (the upper middle one of an even count; 0 for none).
#pragma once

#include <algorithm>
#include <vector>

inline double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
