// The program's pictures, drawn in code so that the window, the About box, the
// desktop entry's icon files and the toolbar share one design.
#pragma once

#include <QIcon>
#include <QImage>

namespace pictaro {

// The program's icon at an edge of size pixels.
QImage ProgramIcon(int size);
QIcon ProgramIconSet();

// The two small icons of the project list: 0 inactive, 1 active.
QIcon ProjectIcon(int imageIndex);

// The speed buttons' pictures.
enum class TButtonPicture { NewProject, FullScreen, Options, ProjectList };
QIcon ButtonIcon(TButtonPicture picture);

}  // namespace pictaro
