#pragma once

namespace zorvan::testsupport {

// Sets the environment the tests expect; the first thing main does.
void SetUpTestEnvironment();

} // namespace zorvan::testsupport
