// The sine table, filled before main: entry i is the single-precision sine
// of the single-precision product i x (2 pi / 65536 in single precision).
#include "engine/sin_table.h"

#include <cmath>

namespace {

struct SinTable {
    float values[65536];
    SinTable()
    {
        const float step = static_cast<float>(2.0 * 3.14159265358979323846 / 65536.0);
        for (int i = 0; i < 65536; ++i) {
            const float angle = static_cast<float>(i) * step;
            values[i] = static_cast<float>(std::sin(static_cast<double>(angle)));
        }
    }
};

const SinTable& table()
{
    static const SinTable t;
    return t;
}

}  // namespace

// Filled on first use through the pointer's own initialiser, so code that
// runs during static initialisation of other files sees it too.
const float* const g_SinTable = table().values;

float FloatSqrt(float value)
{
    return static_cast<float>(std::sqrt(static_cast<double>(value)));
}
