# The autopilot plays each scene that has a way through to its end (docs/autopilot.md).
# Each run is a few seconds of headless play; a scene where it gets stuck fails the test
# with the piece named. The house from the logo is played once its play scene exists;
# the family room (all five ghosts) also plays a catch and a revive on the way.
if(DH_BUILD_TESTS)
  set(DH_AUTOPILOT_SCENES StreamTest ReviveHouse EndingRoom GhostRoom_Mom GhostRoom_Dad GhostRoom_Baby
      GhostRoom_Grandfather GhostRoom_Grandmother GhostRoom_Family)
  foreach(scene ${DH_AUTOPILOT_SCENES})
    if(EXISTS ${CMAKE_SOURCE_DIR}/assets/scenes/${scene}.json)
      add_test(NAME Autopilot.${scene}
               COMMAND duskhouse --headless --autopilot --scene ${scene} --autopilot-piece-seconds 60
                       --data-dir ${CMAKE_BINARY_DIR}/test-data/autopilot-${scene})
      set_tests_properties(Autopilot.${scene} PROPERTIES
        PASS_REGULAR_EXPRESSION "autopilot: reached the end of ${scene}: game time"
        ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null")
    endif()
  endforeach()
  if(EXISTS ${CMAKE_SOURCE_DIR}/assets/scenes/InGame.json)
    add_test(NAME Autopilot.HouseFromTheLogo
             COMMAND duskhouse --headless --autopilot --data-dir ${CMAKE_BINARY_DIR}/test-data/autopilot-house)
    set_tests_properties(Autopilot.HouseFromTheLogo PROPERTIES
      PASS_REGULAR_EXPRESSION "autopilot: reached the end of InGame"
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null")
  endif()
  # Stuck (exit 1 and the piece it was in): tests/app/AppRunTest.cpp.
endif()
