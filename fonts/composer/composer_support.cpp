#include "fonts/composer/composer_support.h"

#include "engines/grv/grv_factories.h"

namespace composer {

CGRVConstantPaint::CGRVConstantPaint(MIVContainerHandle color_space, const float* values)
    : CGRVPaint(GRVNewConstantServer(color_space, values), true) {}

}  // namespace composer
