// Creates a project in a user's data folder of an installed Pictaro exactly as
// the new-project dialog's OK does (the folder, the start page handed to the
// registered download manager, Project.dat), so that the installed program,
// started afterwards without a person, has a crawl to carry on.
//
//   package_new_project DATA_DIR NAME URL LEVELS PAGES IMAGES
//
// DATA_DIR is the folder of the program's settings, Temp and Projects (as a
// first start leaves them). Exit status 0 when the project is made, 1 with the
// error the dialog would show, 2 on wrong usage.
#include "crawl/NewProject.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "jobs/JobQueue.h"
#include "tests/crawl/CrawlProgram.h"

int main(int argc, char** argv) {
  using namespace pictaro;
  if (argc != 7) {
    std::fputs("usage: package_new_project DATA_DIR NAME URL LEVELS PAGES IMAGES\n", stderr);
    return 2;
  }
  TNMJobQueue jobs;
  test::CrawlProgram program(argv[1], jobs);
  TNewProjectFields fields;
  fields.Name = argv[2];
  fields.Url = argv[3];
  fields.MaxLevels = std::atoi(argv[4]);
  fields.MaxPages = std::atoi(argv[5]);
  fields.MaxImages = std::atoi(argv[6]);
  try {
    program.ListProjects();
    CreateProject(program.Projects, program.Settings, fields, jobs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "error: %s\n", error.what());
    return 1;
  }
  return 0;
}
