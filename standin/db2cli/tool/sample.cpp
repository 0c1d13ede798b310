#include "sample.hpp"

#include "instance.hpp"
#include "session.hpp"

namespace db2standin {

void createSample(const std::filesystem::path&, long long) {}
void createOrders(const std::filesystem::path&, const std::string&, long long) {}

}  // namespace db2standin
