# The VST3 wrapper built from a copy of JUCE's, changed in one place.
#
# When a host hands the edit controller a new component state (a preset load), JUCE's wrapper calls the
# host's restartComponent from inside that call. Ardour 7 holds a lock of its own around the hand-over
# and takes the same lock in restartComponent, so loading a VST3 preset in Ardour never returned. In the
# copy the controller tells the host about its new values from the message loop, after the host's call
# has returned, as the wrapper already does for every other restart.
#
# The copy is made from the installed JUCE at configure time; configuring fails when JUCE's text no
# longer matches, so that a JUCE update is looked at rather than built unchanged.

get_target_property(juceClientSources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set(juceVst3ClientSource "")
foreach(source IN LISTS juceClientSources)
    if(source MATCHES "/juce_audio_plugin_client_VST3\\.cpp$")
        set(juceVst3ClientSource "${source}")
    endif()
endforeach()
if(juceVst3ClientSource STREQUAL "")
    message(FATAL_ERROR "JUCE's VST3 client source was not found among ${juceClientSources}")
endif()
get_filename_component(juceClientDir "${juceVst3ClientSource}" DIRECTORY)

file(READ "${juceClientDir}/VST3/juce_VST3_Wrapper.cpp" juceWrapper)
set(synchronousRestart [[
        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);]])
set(deferredRestart [[
        // From the message loop: the host may hold a lock of its own during this call and take it
        // again in restartComponent.
        VSTComSmartPtr<JuceVST3EditController> self (this);
        MessageManager::callAsync ([self] { self->restartComponentOnMessageThread (Vst::kParamValuesChanged); });

        return Vst::EditController::setComponentState (stream);]])
string(FIND "${juceWrapper}" "${synchronousRestart}" synchronousRestartAt)
if(synchronousRestartAt EQUAL -1)
    message(FATAL_ERROR "JUCE's VST3 wrapper no longer restarts the host inside setComponentState as "
                        "cmake/Vst3WrapperCopy.cmake expects: look at the change again")
endif()
string(REPLACE "${synchronousRestart}" "${deferredRestart}" changedWrapper "${juceWrapper}")

# The copy keeps JUCE's folder layout, since the wrapper includes its helpers by relative path.
set(wrapperCopyDir "${CMAKE_BINARY_DIR}/juce_vst3_wrapper/juce_audio_plugin_client")
file(COPY "${juceClientDir}/utility" DESTINATION "${wrapperCopyDir}")
# Written through a scratch file, so that an unchanged copy keeps its time stamp and is not rebuilt.
file(WRITE "${wrapperCopyDir}/scratch" "${changedWrapper}")
configure_file("${wrapperCopyDir}/scratch" "${wrapperCopyDir}/VST3/juce_VST3_Wrapper.cpp" COPYONLY)
file(WRITE "${wrapperCopyDir}/scratch" "#include \"VST3/juce_VST3_Wrapper.cpp\"\n")
configure_file("${wrapperCopyDir}/scratch" "${wrapperCopyDir}/juce_audio_plugin_client_VST3.cpp" COPYONLY)

list(TRANSFORM juceClientSources REPLACE "^.*/juce_audio_plugin_client_VST3\\.cpp$"
     "${wrapperCopyDir}/juce_audio_plugin_client_VST3.cpp")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${juceClientSources}")
