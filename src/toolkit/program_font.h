#pragma once

namespace tk {

// The program's own font for every control: a small sans face of the size the
// windows' twip layouts were drawn for, so that captions fit their controls.
void use_program_font();

} // namespace tk
